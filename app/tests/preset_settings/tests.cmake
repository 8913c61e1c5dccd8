# The Preset Settings rules on their own: chain module lists, knob and
# expression columns, footswitch names and dots, CTRL tiles.
zr_add_app_test(preset_settings_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../model/CatalogueFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSettingsRulesTest.cpp
  LIBS app_core)

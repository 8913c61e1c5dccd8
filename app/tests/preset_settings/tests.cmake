# The Preset Settings rules on their own: chain module lists, knob and
# expression columns, footswitch names and dots, CTRL tiles.
zr_add_app_test(preset_settings_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../model/CatalogueFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSettingsRulesTest.cpp
  LIBS app_core)

# The preset strip and the Preset Settings window against the real library's
# virtual device: the main window and a real settings window, in virtual time.
zr_add_app_test(preset_settings_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../main_window/LibrarianFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../model/PresetBlockListBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSettingsFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetStripTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSettingsWindowTest.cpp
  LIBS app_ui zr_native Qt6::Test)
if(TARGET preset_settings_tests)
  target_compile_definitions(preset_settings_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

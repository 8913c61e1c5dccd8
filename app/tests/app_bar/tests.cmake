# The main window's app bar: the drum-machine panel's rules, the panel and
# the application menu offscreen, the panel's writes through the real
# library to its stateful virtual device.
zr_add_app_test(app_bar_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../main_window/LibrarianFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrumRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrumPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MenuButtonTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/ShownTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LanguageSwitchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtDialogsLanguageTest.cpp
  LIBS app_ui zr_native Qt6::Test)
if(TARGET app_bar_tests)
  # Pointer input goes through the window, as the window system's would.
  target_compile_definitions(app_bar_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

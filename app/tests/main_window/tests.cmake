# The main window's layout and the preset librarian: the controller on its
# own, the panel on screen, and its flows end to end through the real
# library, linked in-process with its stateful virtual device.
zr_add_app_test(main_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LibrarianFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListFaultsFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListControllerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListFaultsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListLossesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListChoiceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListGestureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListWordTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListKeepsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../model/PresetBlockListBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFlowsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IrTabTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyboardFocusTest.cpp
  LIBS app_ui zr_native Qt6::Test)
if(TARGET main_window_tests)
  # Pointer input goes through the window, as the window system's would.
  target_compile_definitions(main_window_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

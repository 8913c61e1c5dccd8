zr_add_app_test(widgets_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AlertSheetsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BusyCoverTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ContextMenuTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogHelperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogKeysTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogTextsFitTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DragMoveBoxTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DropdownSearchTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EqSliderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportDialogsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListCheckBoxTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReorderableListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsRowsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SliderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SliderValuesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SwitchAndToggleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFieldTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextLinesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToastTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WheelDeltaTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/ShownTexts.cpp
  LIBS app_ui Qt6::Test)
if(TARGET widgets_tests)
  # QTest's widget input goes through the window, as the window system's
  # would: to the widget under the pointer, to the one holding the pointer
  # while a button is down, with enter and leave events.
  target_compile_definitions(widgets_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

# The import alerts with a scripted file picker, and the imports they start
# through the real library, linked in-process with its virtual device.
zr_add_app_test(import_alerts_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportAlertsTest.cpp
  LIBS app_ui zr_native Qt6::Test)
if(TARGET import_alerts_tests)
  target_compile_definitions(import_alerts_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

# The settings windows: the main window's manager against a recording
# service, the program's service and the windows' host and pages offscreen,
# and their writes through the real library to its virtual device.
zr_add_app_test(multi_window_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../usb_tools/FakeNativeLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiWindowManagerTest.cpp
  LIBS app_ui Qt6::Test)

zr_add_app_test(settings_windows_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../usb_tools/FakeNativeLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsWindowsTest.cpp
  LIBS app_ui Qt6::Test)
if(TARGET settings_windows_tests)
  target_compile_definitions(settings_windows_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

zr_add_app_test(settings_windows_device_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsWindowsDeviceTest.cpp
    ${PROJECT_SOURCE_DIR}/native/tests/update/UpdateTestSupport.cpp
    ${PROJECT_SOURCE_DIR}/native/tests/firmware/FirmwareImageBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FirmwareUpdateFlowTest.cpp
  LIBS app_ui zr_native Qt6::Test)
if(TARGET settings_windows_device_tests)
  target_compile_definitions(settings_windows_device_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
  target_include_directories(settings_windows_device_tests PRIVATE ${PROJECT_SOURCE_DIR}/native/tests)
endif()

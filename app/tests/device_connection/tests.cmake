zr_add_app_test(device_connection_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../usb_tools/FakeNativeLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LIBS app_ui)

# The page end to end against the real library and its virtual device.
zr_add_app_test(device_connection_flow_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${PROJECT_SOURCE_DIR}/native/tests/update/UpdateTestSupport.cpp
    ${PROJECT_SOURCE_DIR}/native/tests/firmware/FirmwareImageBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConnectionFlowTest.cpp
  LIBS app_ui zr_native)
if(TARGET device_connection_flow_tests)
  target_include_directories(device_connection_flow_tests PRIVATE ${PROJECT_SOURCE_DIR}/native/tests)
endif()

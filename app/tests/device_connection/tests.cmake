zr_add_app_test(device_connection_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../usb_tools/FakeNativeLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StartupTest.cpp
  LIBS app_ui)

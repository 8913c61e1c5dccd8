zr_add_app_test(usb_tools_encoding_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessageEncodingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ByteReadersTest.cpp
  LIBS app_core)

zr_add_app_test(usb_tools_device_watch_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FakeNativeLibrary.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceWatchTest.cpp
  LIBS app_core)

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

# Against the real library, linked in-process with its virtual device.
zr_add_app_test(usb_tools_real_library_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RealLibraryWatchTest.cpp
  LIBS app_core zr_native)

# The binding by name, in a process that links the shared library as the
# program does (nothing here calls it directly, so keep it linked).
zr_add_app_test(usb_tools_process_binding_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessBindingTest.cpp
  LIBS app_core ZrUSBTools)
if(TARGET usb_tools_process_binding_tests AND UNIX AND NOT APPLE)
  target_link_options(usb_tools_process_binding_tests PRIVATE "LINKER:--no-as-needed")
endif()

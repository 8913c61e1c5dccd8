zr_add_native_test(FirmwareImageTest SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareImageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareImageBuilder.cpp)

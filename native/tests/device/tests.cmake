set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(DeviceStateTest
  SOURCES ${_dir}/DeviceStateTest.cpp ${_dir}/../support/PortMessageRecorder.cpp)

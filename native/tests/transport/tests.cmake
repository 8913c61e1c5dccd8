set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(ZrMIDIMessageTest SOURCES ${_dir}/ZrMIDIMessageTest.cpp)
zr_add_native_test(SendQueueTest WINDOWS SOURCES ${_dir}/SendQueueTest.cpp)
zr_add_native_test(ReplyAssemblerTest WINDOWS SOURCES ${_dir}/ReplyAssemblerTest.cpp)
zr_add_native_test(SendReceivePathTest
  SOURCES ${_dir}/SendReceivePathTest.cpp ${_dir}/../support/PortMessageRecorder.cpp)
zr_add_native_test(ThreadedTrafficTest
  SOURCES ${_dir}/ThreadedTrafficTest.cpp ${_dir}/../support/PortMessageRecorder.cpp)

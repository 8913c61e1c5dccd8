set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(HostDrivenSchedulerTest WINDOWS SOURCES ${_dir}/HostDrivenSchedulerTest.cpp)
set(_host_driven ${_dir}/HostDrivenFixture.cpp ${_dir}/../support/PortMessageRecorder.cpp
  ${_dir}/../update/UpdateTestSupport.cpp ${_dir}/../firmware/FirmwareImageBuilder.cpp)
zr_add_native_test(HostDrivenLinkTest WINDOWS SOURCES
  ${_dir}/HostDrivenPumpTest.cpp ${_dir}/HostDrivenUpdateTest.cpp ${_dir}/HostDrivenDisconnectTest.cpp ${_host_driven})

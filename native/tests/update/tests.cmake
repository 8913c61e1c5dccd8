set(_dir ${CMAKE_CURRENT_LIST_DIR})
set(_support ${_dir}/UpdateTestSupport.cpp ${_dir}/../firmware/FirmwareImageBuilder.cpp)
zr_add_native_test(OldProtocolUpdaterTest SOURCES ${_dir}/OldProtocolUpdaterTest.cpp ${_support})
zr_add_native_test(BootUpdaterTest SOURCES ${_dir}/BootUpdaterTest.cpp ${_support})
zr_add_native_test(BootCheckTest SOURCES ${_dir}/BootCheckTest.cpp ${_support})
zr_add_native_test(UpdateExportsTest
  SOURCES ${_dir}/UpdateExportsTest.cpp ${_dir}/../support/PortMessageRecorder.cpp ${_support})

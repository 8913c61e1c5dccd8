set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(SysExFrameTest WINDOWS SOURCES ${_dir}/SysExFrameTest.cpp)
zr_add_native_test(LzoTest WINDOWS SOURCES ${_dir}/LzoTest.cpp)
zr_add_native_test(ToolExportsTest SOURCES ${_dir}/ToolExportsTest.cpp ${_dir}/TestWavFiles.cpp ${_dir}/../audio/WavTestFiles.cpp)
zr_add_native_test(CacheFolderTest SOURCES ${_dir}/CacheFolderTest.cpp)
zr_add_native_test(Utf8TextTest WINDOWS SOURCES ${_dir}/Utf8TextTest.cpp)
zr_add_native_test(OutsideTextTest SOURCES ${_dir}/OutsideTextTest.cpp)

# The log is per process: the test starts a small probe program, which may
# start a second one.
add_executable(FileLogProbe ${_dir}/FileLogProbe.cpp)
target_link_libraries(FileLogProbe PRIVATE zr_native)
zr_set_warnings(FileLogProbe)
zr_add_native_test(FileLogTest WINDOWS SOURCES ${_dir}/FileLogTest.cpp)
# The working files' removal, one case at the probe's start.
zr_add_native_test(WorkFilesTest WINDOWS SOURCES ${_dir}/WorkFilesTest.cpp ${_dir}/../support/TestFolder.cpp
  ${_dir}/TestWavFiles.cpp)
foreach(_test FileLogTest WorkFilesTest)
  if(WIN32)
    # Under wine the build machine's root is drive Z.
    target_compile_definitions(${_test} PRIVATE ZR_FILE_LOG_PROBE="Z:$<TARGET_FILE:FileLogProbe>")
  else()
    target_compile_definitions(${_test} PRIVATE ZR_FILE_LOG_PROBE="$<TARGET_FILE:FileLogProbe>")
  endif()
  add_dependencies(${_test} FileLogProbe)
endforeach()

set(_dir ${CMAKE_CURRENT_LIST_DIR})
zr_add_native_test(SysExFrameTest SOURCES ${_dir}/SysExFrameTest.cpp)
zr_add_native_test(LzoTest SOURCES ${_dir}/LzoTest.cpp)
zr_add_native_test(ToolExportsTest SOURCES ${_dir}/ToolExportsTest.cpp ${_dir}/TestWavFiles.cpp ${_dir}/../audio/WavTestFiles.cpp)
zr_add_native_test(CacheFolderTest SOURCES ${_dir}/CacheFolderTest.cpp)

# The log is per process: the test starts a small probe program twice.
add_executable(FileLogProbe ${_dir}/FileLogProbe.cpp)
target_link_libraries(FileLogProbe PRIVATE zr_native)
zr_add_native_test(FileLogTest SOURCES ${_dir}/FileLogTest.cpp)
target_compile_definitions(FileLogTest PRIVATE ZR_FILE_LOG_PROBE="$<TARGET_FILE:FileLogProbe>")
add_dependencies(FileLogTest FileLogProbe)

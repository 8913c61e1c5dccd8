set(_dir ${CMAKE_CURRENT_LIST_DIR})
# The capture thread: render steps, and whole captures through the exports.
zr_add_native_test(CaptureThreadTest SOURCES
  ${_dir}/CaptureRenderTest.cpp ${_dir}/CaptureExportsTest.cpp ${_dir}/CaptureTestFiles.cpp
  ${_dir}/../support/CaptureFixtures.cpp ${_dir}/../support/TestFolder.cpp ${_dir}/../support/PortMessageRecorder.cpp
  ${_dir}/../link/TestWavFiles.cpp)
target_compile_definitions(CaptureThreadTest PRIVATE
  ZR_CAPTURE_SIGNAL_FILE="${CMAKE_BINARY_DIR}/test-cache/CaptureThreadTest-signal.wav")

set(_dir ${CMAKE_CURRENT_LIST_DIR})
set(_capture_files ${_dir}/CaptureTestFiles.cpp ${_dir}/../support/CaptureFixtures.cpp
  ${_dir}/../support/TestFolder.cpp ${_dir}/../support/PortMessageRecorder.cpp ${_dir}/../link/TestWavFiles.cpp)
# The capture test signal, written once by whichever test process needs it
# first; wine sees the build machine's root as drive Z.
if(WIN32)
  set(_capture_signal "Z:${CMAKE_BINARY_DIR}/test-cache/capture-signal.wav")
else()
  set(_capture_signal "${CMAKE_BINARY_DIR}/test-cache/capture-signal.wav")
endif()

# The capture thread of the self-timed library, whole captures through the
# exports.
zr_add_native_test(CaptureThreadTest SOURCES
  ${_dir}/CaptureExportsTest.cpp ${_capture_files})
target_compile_definitions(CaptureThreadTest PRIVATE ZR_CAPTURE_SIGNAL_FILE="${_capture_signal}")

# The render steps, which depend on no flavour, and the capture of a
# host-driven library.
zr_add_native_test(HostDrivenCaptureTest WINDOWS SOURCES
  ${_dir}/CaptureRenderTest.cpp ${_dir}/HostDrivenCaptureTest.cpp ${_capture_files}
  ${_dir}/../flavour/HostDrivenFixture.cpp)
target_compile_definitions(HostDrivenCaptureTest PRIVATE ZR_CAPTURE_SIGNAL_FILE="${_capture_signal}")
if(WIN32)
  # Alone: it reads the log that every test process of the prefix shares.
  set_tests_properties(HostDrivenCaptureTest PROPERTIES RUN_SERIAL ON)
endif()

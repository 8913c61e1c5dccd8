# The task manager, the upload records and the capture's files on their own.
zr_add_app_test(task_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TaskManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WavPathUtilTest.cpp
  LIBS app_core)

# The imports end to end through the real library and its virtual device.
zr_add_app_test(task_import_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IrImportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CloneImportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CloneCaptureImportTest.cpp
  LIBS app_core zr_native)
# One import runs on the library's own capture: a fixture model and the
# capture's test signal, written once at build time.
if(TARGET task_import_tests)
  set(_signal "${CMAKE_CURRENT_BINARY_DIR}/task_import_tests-signal.wav")
  add_custom_command(OUTPUT "${_signal}"
    COMMAND zr_write_capture_signal "${_signal}"
    DEPENDS zr_write_capture_signal
    COMMENT "Writing the capture test signal for the import tests"
    VERBATIM)
  add_custom_target(task_import_tests_signal DEPENDS "${_signal}")
  add_dependencies(task_import_tests task_import_tests_signal)
  # Another copy of the program converting an IR file of its own.
  add_executable(zr_other_copy_converts ${CMAKE_CURRENT_LIST_DIR}/OtherCopyConverts.cpp)
  target_link_libraries(zr_other_copy_converts PRIVATE zr_native)
  zr_set_warnings(zr_other_copy_converts)
  add_dependencies(task_import_tests zr_other_copy_converts)
  target_compile_definitions(task_import_tests PRIVATE
    ZR_CAPTURE_SIGNAL_FILE="${_signal}" ZR_NAM_FIXTURES="${ZR_NAM_FIXTURES}"
    ZR_OTHER_COPY_CONVERTS="$<TARGET_FILE:zr_other_copy_converts>")
  target_include_directories(task_import_tests PRIVATE ${PROJECT_SOURCE_DIR}/native/tests/support)
endif()

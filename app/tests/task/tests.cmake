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
  LIBS app_core zr_native)

# The preset batch engine's jobs in virtual time: acknowledgements and export
# replies fired on the bus by hand, files written through the real library's
# compressor.
zr_add_app_test(preset_batch_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../model/PresetBlockListBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBatchEngineTest.cpp
  LIBS app_core zr_native)

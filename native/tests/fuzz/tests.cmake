zr_add_native_test(FuzzCorpusTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/FuzzCorpusTest.cpp LIBS zr_fuzz_targets)
target_compile_definitions(FuzzCorpusTest PRIVATE ZR_FUZZ_CORPUS_DIR="${ZR_FUZZ_CORPUS_DIR}")

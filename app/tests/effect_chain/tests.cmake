# The signal-chain editor: its rules, its controller and views on screen,
# and its edits end to end through the real library, linked in-process with
# its stateful virtual device.
zr_add_app_test(effect_chain_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../main_window/LibrarianFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EffectRulesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChainEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModelEditorTest.cpp
  LIBS app_ui zr_native Qt6::Test)

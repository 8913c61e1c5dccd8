# The program's windows under seeded random input, end to end through the
# real library and its virtual device.
zr_add_app_test(random_input_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GestureLedger.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GestureLedgerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomInput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomInputChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomInputCounts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomInputHolds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomInputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RandomInputWindows.cpp
  LIBS app_ui zr_native Qt6::Test)
if(TARGET random_input_tests)
  # Pointer input goes through the window, as the window system's would.
  target_compile_definitions(random_input_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

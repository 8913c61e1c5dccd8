zr_add_app_test(global_eq_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GlobalEQCurveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalEQHandlesTest.cpp
  LIBS app_core)

# The graph and the page on screen and their writes through the real library, linked
# in-process with its virtual device.
zr_add_app_test(global_eq_graph_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/../support/PrivateCacheFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/RealLibraryHarness.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalEQGraphTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalEQPageTest.cpp
  LIBS app_ui zr_native Qt6::Test)
if(TARGET global_eq_graph_tests)
  # Pointer input goes through the window, as the window system's would.
  target_compile_definitions(global_eq_graph_tests PRIVATE QTEST_QPA_MOUSE_HANDLING)
endif()

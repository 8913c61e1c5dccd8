zr_add_app_test(global_eq_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/GlobalEQCurveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalEQHandlesTest.cpp
  LIBS app_core)

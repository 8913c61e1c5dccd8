zr_add_app_test(widgets_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/DialogHelperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToastTest.cpp
  LIBS app_ui Qt6::Test)

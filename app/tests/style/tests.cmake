zr_add_app_test(style_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/zr_functions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_size_scale_test.cpp
  LIBS app_core)

zr_add_app_test(source_font_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/source_font_test.cpp
  LIBS app_ui)

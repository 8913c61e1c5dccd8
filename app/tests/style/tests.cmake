zr_add_app_test(style_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ZrFunctionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextSizeScaleTest.cpp
  LIBS app_core)

zr_add_app_test(source_font_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SourceFontTest.cpp
  LIBS app_ui)

zr_add_app_test(l10n_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/LocalizationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StringsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyLiteralScanner.h
    ${CMAKE_CURRENT_LIST_DIR}/KeyLiteralScanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyLiteralScannerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TranslationKeysInCodeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtTranslationsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/TestInstance.cpp
  LIBS app_core)
if(TARGET l10n_tests)
  # The application's sources are scanned for translation keys written in code.
  target_compile_definitions(l10n_tests PRIVATE
    ZR_APP_SOURCE_DIR="${PROJECT_SOURCE_DIR}/app")
endif()

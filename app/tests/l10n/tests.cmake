zr_add_app_test(l10n_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/localizations_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/strings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_literal_scanner.h
    ${CMAKE_CURRENT_LIST_DIR}/key_literal_scanner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/key_literal_scanner_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/translation_keys_in_code_test.cpp
  LIBS app_core)
# The application's sources are scanned for translation keys written in code.
target_compile_definitions(l10n_tests PRIVATE
  ZR_APP_SOURCE_DIR="${PROJECT_SOURCE_DIR}/app")

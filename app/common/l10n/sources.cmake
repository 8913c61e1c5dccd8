target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/localizations.h
  ${CMAKE_CURRENT_LIST_DIR}/localizations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localizations.qrc
  ${CMAKE_CURRENT_LIST_DIR}/strings.h
  ${CMAKE_CURRENT_LIST_DIR}/strings.cpp
)

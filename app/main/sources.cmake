# The application's entry point and its shell.
target_sources(app_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main.h
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyApp.h
  ${CMAKE_CURRENT_LIST_DIR}/MyApp.cpp
)

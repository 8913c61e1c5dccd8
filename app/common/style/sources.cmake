target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/zr_functions.h
  ${CMAKE_CURRENT_LIST_DIR}/zr_functions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_size_scale.h
  ${CMAKE_CURRENT_LIST_DIR}/text_size_scale.cpp
)
target_sources(app_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/zr_font.h
  ${CMAKE_CURRENT_LIST_DIR}/source_font.h
  ${CMAKE_CURRENT_LIST_DIR}/source_font.cpp
)

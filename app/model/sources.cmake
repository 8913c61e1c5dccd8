target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ZrBaseDefine.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrBaseDefine.cpp
)

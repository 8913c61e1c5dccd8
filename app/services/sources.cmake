# The platform services a window offers its instance.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlatformServices.h
  ${CMAKE_CURRENT_LIST_DIR}/PlatformServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowManager.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrCompressionService.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrCompressionService.cpp
)
target_sources(app_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QtScreenInfo.h
  ${CMAKE_CURRENT_LIST_DIR}/QtScreenInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtWindowManager.h
  ${CMAKE_CURRENT_LIST_DIR}/QtWindowManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServiceRegistrant.h
  ${CMAKE_CURRENT_LIST_DIR}/ServiceRegistrant.cpp
)

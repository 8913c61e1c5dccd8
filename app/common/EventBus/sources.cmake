target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BusEvent.h
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionStatus.h
  ${CMAKE_CURRENT_LIST_DIR}/GlobalEventBus.h
  ${CMAKE_CURRENT_LIST_DIR}/GlobalEventBus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZrEvents.h
)

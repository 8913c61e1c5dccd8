target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ConnectionStatusController.h
)
target_sources(app_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ZrDeviceConnector.h
  ${CMAKE_CURRENT_LIST_DIR}/ZrDeviceConnector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_connection.qrc
)

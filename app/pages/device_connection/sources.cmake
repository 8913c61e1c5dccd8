zr_app_sources(ui
  ConnectionStatusController.h
  ZrDeviceConnector.h
  ZrDeviceConnector.cpp
  device_connection.qrc
)

zr_app_sources(core
  BusEvent.h
  ConnectionStatus.h
  GlobalEventBus.h
  GlobalEventBus.cpp
  ZrEvents.h
)

# The settings windows' kinds, the multi-window service's interface and the
# main window's manager of the settings windows.
zr_app_sources(core
  MultiWindowService.h
  MultiWindowService.cpp
  WindowKey.h
  WindowKey.cpp
  ZrMultiWindowManager.h
  ZrMultiWindowManager.cpp
)

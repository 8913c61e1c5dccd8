# The program's multi-window service and the settings windows' host.
zr_app_sources(ui
  QtMultiWindowService.h
  QtMultiWindowService.cpp
  SettingsWindowFrame.h
  SettingsWindowFrame.cpp
  ZrGlobalSettingWindow.h
  ZrGlobalSettingWindow.cpp
  ZrMultiSubWindowManager.h
  ZrMultiSubWindowManager.cpp
)

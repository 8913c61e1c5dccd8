# The main window's preset strip and the Preset Settings window's body with
# its tabs (quick knobs, footswitches, expression pedal, CTRL).
zr_app_sources(ui
  PresetSettingsLook.h
  PresetSettingsLook.cpp
  ZrPresetSettingWidget.h
  ZrPresetSettingWidget.cpp
  PresetSettingsPage.h
  PresetSettingsPage.cpp
  KnobContent.h
  KnobContent.cpp
  ExpContent.h
  ExpContent.cpp
  FootswitchContent.h
  FootswitchContent.cpp
  CtrlSettingsContent.h
  CtrlSettingsContent.cpp
  PresetSettingsbody.h
  PresetSettingsbody.cpp
  preset_settings.qrc
)

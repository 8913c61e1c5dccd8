# What the Preset Settings window's tabs show, decided from a preset's parts
# and the window's catalogue, apart from any widget.
zr_app_sources(core
  PresetSettingsRules.h
  PresetSettingsRules.cpp
)

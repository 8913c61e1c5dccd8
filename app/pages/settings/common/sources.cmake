# What the settings pages share: their flat button, and their pictures.
zr_app_sources(ui
  SettingsButton.h
  SettingsButton.cpp
  settings_pages.qrc
)

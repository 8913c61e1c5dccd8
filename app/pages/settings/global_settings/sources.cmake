# The Global Settings window's page.
zr_app_sources(ui
  ZrGlobalSettingsBody.h
  ZrGlobalSettingsBody.cpp
)

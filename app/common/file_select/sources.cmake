# Preset files and firmware file selection.
zr_app_sources(core
  file_select.h
  file_select.cpp
)

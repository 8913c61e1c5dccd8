# What the import alerts decide without a screen: the file checks and the
# choice of chosen.
zr_app_sources(core
  ImportSelection.cpp
  ImportSelection.h
  ImportPresetRows.h
)

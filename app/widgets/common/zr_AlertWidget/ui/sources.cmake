# The alert sheets: progress, save as, and the preset and slot renames.
zr_app_sources(ui
  AlertSheet.cpp
  AlertSheet.h
  AlertSheets.cpp
  AlertSheets.h
  ImportPresetSheet.cpp
  ImportPresetSheet.h
  ZrAlertWidget.cpp
  ZrAlertWidget.h
  zr_AlertWidget.qrc
)

# The alert sheets: progress, save as, the preset and slot renames, and the
# import alerts.
zr_app_sources(ui
  AlertSheet.cpp
  AlertSheet.h
  AlertSheets.cpp
  AlertSheets.h
  ImportAlertSheet.cpp
  ImportAlertSheet.h
  SheetLayout.h
  ZrAlertWidget.cpp
  ZrAlertWidget.h
  zr_AlertWidget.qrc
)

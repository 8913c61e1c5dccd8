# The runtime parts that need widgets: the navigator with its routes and
# overlay entries, image assets as pixmaps, the desktop's file dialogs and
# browser, the wheel's one mapping to a scroll distance, and the one way a
# replaced widget goes, and work held back until a window's first frame.
zr_app_sources(ui
  AfterFirstPaint.cpp
  AfterFirstPaint.h
  AssetPixmap.cpp
  AssetPixmap.h
  DesktopUrlLauncher.cpp
  DesktopUrlLauncher.h
  DialogFilePicker.cpp
  DialogFilePicker.h
  Navigator.cpp
  Navigator.h
  ReleaseWidget.cpp
  ReleaseWidget.h
  Route.cpp
  Route.h
  WheelDelta.cpp
  WheelDelta.h
)

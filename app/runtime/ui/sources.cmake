# The runtime parts that need widgets: the navigator with its routes and
# overlay entries, image assets as pixmaps, the desktop's file dialogs and
# browser, and the wheel's one mapping to a scroll distance.
zr_app_sources(ui
  AssetPixmap.cpp
  AssetPixmap.h
  DesktopUrlLauncher.cpp
  DesktopUrlLauncher.h
  DialogFilePicker.cpp
  DialogFilePicker.h
  Navigator.cpp
  Navigator.h
  Route.cpp
  Route.h
  WheelDelta.cpp
  WheelDelta.h
)

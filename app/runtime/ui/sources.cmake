# The runtime parts that need widgets: the navigator with its routes and
# overlay entries, image assets as pixmaps, and the desktop's file dialogs
# and browser.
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
)

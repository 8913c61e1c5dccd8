# The main window while a device is connected: its layout and app bar, and
# the preset librarian (list panel, list controller, rows, keyboard).
zr_app_sources(ui
  ZrAppLayoutPage.h
  ZrAppLayoutPage.cpp
  ZrAppBar.h
  ZrAppBar.cpp
  MainWindowControllers.h
  MainWindowControllers.cpp
  main_window.qrc
)

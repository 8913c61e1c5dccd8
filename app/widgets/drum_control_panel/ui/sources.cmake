# The drum-machine panel of the main window's app bar.
zr_app_sources(ui
  ZrDrumWidget.cpp
  ZrDrumWidget.h
  drum_control_panel.qrc
)

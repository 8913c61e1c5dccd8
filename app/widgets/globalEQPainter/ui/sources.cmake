# The response curve drawn with Qt.
zr_app_sources(ui
  ZrGlobalEQPainter.h
  ZrGlobalEQPainter.cpp
)

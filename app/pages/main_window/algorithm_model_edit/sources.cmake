# The model and parameter editor: its controller (no widget in it) and page.
zr_app_sources(ui
  ZrAlgorithmController.h
  ZrAlgorithmController.cpp
  ZrAlgorithmModelEdit.h
  ZrAlgorithmModelEdit.cpp
)

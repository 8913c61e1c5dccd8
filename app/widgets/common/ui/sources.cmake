# Pieces the toolkit's dialogs, alerts and bars are made of.
zr_app_sources(ui
  DialogPanel.cpp
  DialogPanel.h
  ImageButton.cpp
  ImageButton.h
  StyledLabel.cpp
  StyledLabel.h
)

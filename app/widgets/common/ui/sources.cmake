# Pieces the toolkit's controls, dialogs, alerts and bars are made of, and
# the pick-list row.
zr_app_sources(ui
  CheckBoxPainter.cpp
  CheckBoxPainter.h
  DialogPanel.cpp
  DialogPanel.h
  ImageButton.cpp
  ImageButton.h
  InkColours.h
  list_checkBox.cpp
  list_checkBox.h
  RoutePopup.cpp
  RoutePopup.h
  ScrollBarLook.cpp
  ScrollBarLook.h
  StyledLabel.cpp
  StyledLabel.h
  TapGesture.cpp
  TapGesture.h
  WheelScrollArea.cpp
  WheelScrollArea.h
)

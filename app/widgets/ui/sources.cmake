# The toolkit's drag box, reorderable list and tab buttons.
zr_app_sources(ui
  draggableButton.cpp
  draggableButton.h
  toggle_button.cpp
  toggle_button.h
  ZrReorderableListView.cpp
  ZrReorderableListView.h
)

# The toolkit's drag box, EQ slider, reorderable list and tab buttons.
zr_app_sources(ui
  draggableButton.cpp
  draggableButton.h
  slider_eq_widget.cpp
  slider_eq_widget.h
  toggle_button.cpp
  toggle_button.h
  ZrReorderableListView.cpp
  ZrReorderableListView.h
)

# The application's pick-list control, its popup menu and the menu's list.
zr_app_sources(ui
  dropdown_search.cpp
  dropdown_search.h
  popupMenu.cpp
  popupMenu.h
  selection_widget.cpp
  selection_widget.h
  dropdown_search.qrc
)

# The right-click context menu: the area that opens it and its panel.
zr_app_sources(ui
  context_menu.cpp
  context_menu.h
  context_menu_area.cpp
  context_menu_area.h
)

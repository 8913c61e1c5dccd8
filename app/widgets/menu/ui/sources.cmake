# The application menu's button and the menus with submenus it and the drum
# panel open.
zr_app_sources(ui
  ZrCascadeMenu.cpp
  ZrCascadeMenu.h
  ZrMenuButton.cpp
  ZrMenuButton.h
  menu.qrc
)

# What the application menu's entries do, apart from its widgets.
zr_app_sources(core
  ZrMenuActions.cpp
  ZrMenuActions.h
)

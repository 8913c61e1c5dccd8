# The settings rows' state and item rules, apart from their widgets.
zr_app_sources(core
  DownboxItems.cpp
  DownboxItems.h
  ZrSwitchController.h
)

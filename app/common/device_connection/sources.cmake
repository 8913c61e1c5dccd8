# The connection page's logic that needs no widgets: the after-connect load.
zr_app_sources(core
  ZrAfterConnectLoad.h
  ZrAfterConnectLoad.cpp
)

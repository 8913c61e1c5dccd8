# The services' desktop side: the Qt window manager and screen information,
# and their registration for each window.
zr_app_sources(ui
  QtScreenInfo.h
  QtScreenInfo.cpp
  QtWindowManager.h
  QtWindowManager.cpp
  ServiceRegistrant.h
  ServiceRegistrant.cpp
)

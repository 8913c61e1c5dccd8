# The Firmware Update window's page.
zr_app_sources(ui
  ZrFWUpdateBody.h
  ZrFWUpdateBody.cpp
)

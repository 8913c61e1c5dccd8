# The About window's page.
zr_app_sources(ui
  ZrAboutBody.h
  ZrAboutBody.cpp
)

# The global settings page's rows and its group box.
zr_app_sources(ui
  border_text_container.cpp
  border_text_container.h
  global_widgets.cpp
  global_widgets.h
  settings_page_widgets.qrc
)

# The labelled picture switch of effect parameters.
zr_app_sources(ui
  switch_button.cpp
  switch_button.h
  switch_button.qrc
)

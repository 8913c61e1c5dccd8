# The toolkit's picture switch and sliders.
zr_app_sources(ui
  switch_button.cpp
  switch_button.h
  switch_button.qrc
  zr_algorithm_slider.cpp
  zr_algorithm_slider.h
  zr_slider.cpp
  zr_slider.h
)

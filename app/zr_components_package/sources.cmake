# The sliders' arithmetic: rounding to a step, snapping, wheel steps and the
# reading of a committed value.
zr_app_sources(core
  SliderValues.cpp
  SliderValues.h
)

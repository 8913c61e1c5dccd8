zr_app_sources(core
  zr_functions.h
  zr_functions.cpp
  TextSizeScale.h
  TextSizeScale.cpp
)

zr_app_sources(ui
  zr_font.h
  SourceFont.h
  SourceFont.cpp
  TextStyle.h
  TextStyle.cpp
)

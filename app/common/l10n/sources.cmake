zr_app_sources(core
  localizations.h
  localizations.cpp
  localizations.qrc
  strings.h
  strings.cpp
)

# The drum-machine panel's pattern catalogue and its rules, apart from its
# widgets.
zr_app_sources(core
  DrumPatterns.cpp
  DrumPatterns.h
  DrumPanelRules.cpp
  DrumPanelRules.h
)

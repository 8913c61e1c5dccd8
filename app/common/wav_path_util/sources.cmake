# The clone capture's working WAV files.
zr_app_sources(core
  WavPathUtil.h
  WavPathUtil.cpp
  WorkFiles.h
  WorkFiles.cpp
)

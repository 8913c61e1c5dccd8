zr_app_sources(core
  ZrBaseDefine.h
  ZrBaseDefine.cpp
)

# The platform services a window offers its instance.
zr_app_sources(core
  PlatformServices.h
  PlatformServices.cpp
  ScreenInfo.h
  WebPages.h
  WebPages.cpp
  WindowManager.h
  WindowManager.cpp
  ZrCompressionService.h
  ZrCompressionService.cpp
)

# The application's runtime layer: one Instance per window with its event
# loop, timers, message ports, controllers and platform services.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AssetLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetLoader.h
  ${CMAKE_CURRENT_LIST_DIR}/Clock.h
  ${CMAKE_CURRENT_LIST_DIR}/ControllerRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControllerRegistry.h
  ${CMAKE_CURRENT_LIST_DIR}/FilePicker.h
  ${CMAKE_CURRENT_LIST_DIR}/Folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Folders.h
  ${CMAKE_CURRENT_LIST_DIR}/Instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Instance.h
  ${CMAKE_CURRENT_LIST_DIR}/MessagePorts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessagePorts.h
  ${CMAKE_CURRENT_LIST_DIR}/Observable.h
  ${CMAKE_CURRENT_LIST_DIR}/PortMessage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortMessage.h
  ${CMAKE_CURRENT_LIST_DIR}/Preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Preferences.h
  ${CMAKE_CURRENT_LIST_DIR}/Singletons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Singletons.h
  ${CMAKE_CURRENT_LIST_DIR}/Subscription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Subscription.h
  ${CMAKE_CURRENT_LIST_DIR}/SystemClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemClock.h
  ${CMAKE_CURRENT_LIST_DIR}/TaskQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskQueue.h
  ${CMAKE_CURRENT_LIST_DIR}/TimerService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimerService.h
  ${CMAKE_CURRENT_LIST_DIR}/UrlOpener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UrlOpener.h
  ${CMAKE_CURRENT_LIST_DIR}/VirtualClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VirtualClock.h
)

# The parts that need widgets: the navigator with its routes and overlay
# entries, and the desktop's file dialogs and browser.
target_sources(app_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DesktopUrlLauncher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesktopUrlLauncher.h
  ${CMAKE_CURRENT_LIST_DIR}/DialogFilePicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogFilePicker.h
  ${CMAKE_CURRENT_LIST_DIR}/Navigator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Navigator.h
  ${CMAKE_CURRENT_LIST_DIR}/Route.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Route.h
)

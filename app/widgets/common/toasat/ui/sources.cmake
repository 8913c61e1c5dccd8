# Toasts: the window's one short notice above every route.
zr_app_sources(ui
  Toast.cpp
  Toast.h
  ToastWidget.cpp
  ToastWidget.h
  toasat.qrc
)

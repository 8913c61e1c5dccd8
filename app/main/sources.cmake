# The application's entry point and its shell.
zr_app_sources(ui
  main.h
  main.cpp
  MyApp.h
  MyApp.cpp
)

# The import tasks' dialogs on the window's navigator.
zr_app_sources(ui
  ImportDialogsUi.h
  ImportDialogsUi.cpp
)

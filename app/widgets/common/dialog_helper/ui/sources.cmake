# The application's modal dialogs and the helper that opens them.
zr_app_sources(ui
  DialogHelper.cpp
  DialogHelper.h
  FadingCircleSpinner.cpp
  FadingCircleSpinner.h
  LinearProgressBar.cpp
  LinearProgressBar.h
  LinearProgressDialog.cpp
  LinearProgressDialog.h
  LoadingDialog.cpp
  LoadingDialog.h
  PromptDialog.cpp
  PromptDialog.h
  WarningDialog.cpp
  WarningDialog.h
  dialog_helper.qrc
)

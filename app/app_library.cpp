// The App shared library is app_core and app_ui taken whole.

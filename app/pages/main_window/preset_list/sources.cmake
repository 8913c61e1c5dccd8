# The preset librarian: the controller (no widget in it), the panel, its
# rows and keyboard.
zr_app_sources(ui
  PresetListScroll.h
  PresetListSourceController.h
  PresetListSourceController.cpp
  PresetListLook.h
  PresetListLook.cpp
  ZrPresetItem.h
  ZrPresetItem.cpp
  ZrPresetListWidget.h
  ZrPresetListWidget.cpp
  ZrPresetListKeys.cpp
  ZrPresetListFlows.cpp
  ZrPresetListIrTab.cpp
)

#pragma once
// The views the gallery can render, each under the name of its screenshot
// (docs/screenshots/NAME.png). To add one, add an entry to a list below (or
// a new list for a new area, joined in main.cpp): the view builds its
// content on the stage and lets time pass until the moment worth showing.

#include <QSize>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

#include "SharedViewSteps.h"

class GalleryStage;

struct GalleryView {
  QString name;
  // Views that run the device link set the native library's MIDI backend
  // ("" for the system's ports, "virtual" for the virtual device); others
  // need no device link at all.
  bool usesDeviceLink = false;
  QString midiBackend;
  std::function<void(GalleryStage&)> show;
};

std::vector<GalleryView> settingsWindowViews();
std::vector<GalleryView> connectionViews();
std::vector<GalleryView> dialogViews();
std::vector<GalleryView> toolkitViews();
std::vector<GalleryView> sliderViews();
std::vector<GalleryView> settingsRowViews();
std::vector<GalleryView> sheetViews();
std::vector<GalleryView> globalEQViews();
std::vector<GalleryView> mainWindowViews();
std::vector<GalleryView> importViews();
std::vector<GalleryView> chainEditorViews();
std::vector<GalleryView> importAlertViews();
std::vector<GalleryView> appBarViews();
std::vector<GalleryView> presetSettingsViews();

#pragma once
// Steps that several view lists share.

#include <QSize>
#include <QString>

#include <nlohmann/json.hpp>

#include "GalleryStage.h"
#include "multi_window/WindowKey.h"

class ZrGlobalSettingWindow;
class ZrPresetListWidget;

// Shows the program (a known user, so without the first-run tips) and lets
// it find the virtual device and load its state; returns the librarian of
// the page the connection page then shows (MainWindowViews.cpp).
ZrPresetListWidget* showConnected(GalleryStage& stage, QSize size = {GalleryStage::kWidth, GalleryStage::kHeight});

// A settings window as its host builds it from a creation text, in
// `language`; `withDevice`: it has a device token, so its controls are live
// (nothing is sent while the gallery looks) (SettingsWindowViews.cpp).
ZrGlobalSettingWindow* settingsWindow(GalleryStage& stage, WindowKey key, const nlohmann::ordered_json& data,
                                      const QString& language, bool withDevice);

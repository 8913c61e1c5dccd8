#pragma once
// The Firmware Update window's page: the user picks a firmware image
// (".bin", checked to be this device's) and presses "Update", which hands
// the path to the main window ("fw_update"); the main window puts the
// device into update mode and its connection page runs the transfer. Below,
// how to bring back a device whose update failed.
//
// A choice that does not pass (cancelled, wrong file, unreadable file)
// clears the path and warns; the loading dialog always closes first.
//
// Threads: GUI thread of the window's instance only.

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "runtime/Future.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}
class QLabel;
class SettingsButton;
class ZrBorderTextWidget;

class ZrFWUpdateBody final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBoxGap = 15;
  static constexpr int kLineHeight = 30;
  static constexpr const char* kBrowseImage = "assets/image/settings/settings_icon_brow.png";
  static constexpr const char* kFirmwareImage = "assets/image/settings/settings_img_firmware.png";
  static constexpr QSize kFirmwareImageSize{400, 150};

  explicit ZrFWUpdateBody(zr::Instance& instance, QWidget* parent = nullptr);

  const QString& firmwarePath() const { return firmwarePath_; }
  SettingsButton& browseButton() const { return *browse_; }
  SettingsButton& updateButton() const { return *update_; }

  void browse();
  void startUpdate();

 private:
  class PathField;

  void retranslate();
  void chosen(const std::optional<QString>& path);
  void warn();

  zr::Instance& instance_;
  QString firmwarePath_;
  ZrBorderTextWidget* updateBox_ = nullptr;
  ZrBorderTextWidget* helpBox_ = nullptr;
  QLabel* prompt_ = nullptr;
  PathField* pathField_ = nullptr;
  SettingsButton* browse_ = nullptr;
  SettingsButton* update_ = nullptr;
  QLabel* help_ = nullptr;
  zr::Future<std::optional<QString>> choice_;
  std::vector<zr::Subscription> subscriptions_;
};

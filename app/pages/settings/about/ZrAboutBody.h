#pragma once
// The About page: the version, the brand's picture in the window's language
// and "Know More", which asks the main window to open the brand's page.
//
// Threads: GUI thread of the window's instance only.

#include <QSize>
#include <QWidget>

#include <vector>

#include "runtime/Subscription.h"

namespace zr {
class Instance;
}
class QLabel;
class QScrollArea;
class SettingsButton;
class ZrBorderTextWidget;

class ZrAboutBody final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kVersion = "1.3.1";
  static constexpr int kPadding = 8;
  static constexpr int kLineHeight = 30;
  static constexpr int kPictureHeight = 270;
  // The pictures' own size; they are scaled to cover the area, which at the
  // window's size is about 560 wide: as high as the area, wider than it.
  static constexpr QSize kPictureSize{580, 270};

  explicit ZrAboutBody(zr::Instance& instance, QWidget* parent = nullptr);

  // "assets/image/settings/settings_about" + the language's suffix + ".png".
  QString pictureName() const;
  const QLabel& versionLine() const { return *version_; }
  SettingsButton& knowMore() const { return *knowMore_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();
  void placePicture();

  zr::Instance& instance_;
  ZrBorderTextWidget* box_ = nullptr;
  QLabel* version_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* picture_ = nullptr;
  SettingsButton* knowMore_ = nullptr;
  std::vector<zr::Subscription> subscriptions_;
};

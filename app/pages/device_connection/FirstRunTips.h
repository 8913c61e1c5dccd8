#pragma once
// The tips laid over the main window on a first run: a picture in the
// window's language stretched over the whole window and an "OK" button at
// the left edge, which ends the tips (onOk).
//
// Threads: GUI thread only.

#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

namespace zr {
class Instance;
}

class ImageButton;

class FirstRunTips final : public QWidget {
  Q_OBJECT

 public:
  // The picture is this + the translation of "_en" + ".png".
  static constexpr const char* kImagePrefix = "assets/image/Connect/default_img_tips";
  static constexpr const char* kOkBackground = "assets/image/common/window_bg_ok.png";
  static constexpr QSize kOkSize{80, 40};
  // The box the button sits in, at the window's left edge.
  static constexpr QSize kOkBox{40, 80};

  FirstRunTips(zr::Instance& instance, std::function<void()> onOk, QWidget* parent = nullptr);

  // The OK box in a window of `window`: its top at (width + 40) / 2, moved
  // up as far as needed to lie inside the window.
  static QRect okBoxIn(QSize window);
  static QString imageName(const QString& locale);

  void applyTexts();
  ImageButton* okButton() const { return ok_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  zr::Instance& instance_;
  QString pictureName_;
  QPixmap picture_;
  QSize pictureSize_;  // the widget size picture_ was made for
  ImageButton* ok_ = nullptr;
};

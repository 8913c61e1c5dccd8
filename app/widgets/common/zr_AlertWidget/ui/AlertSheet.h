#pragma once
// The body of an alert sheet: a dark panel with rounded corners over a
// dimming layer, sliding in from below the window to its centre when it
// opens. Each sheet draws its own buttons and closes its own route; whether
// a tap on the layer (or Escape) closes it is chosen when it is shown.
//
// Threads: GUI thread only.

#include <QColor>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

#include "common/style/ui/TextStyle.h"
#include "runtime/Subscription.h"
#include "widgets/common/ui/DialogPanel.h"

namespace zr {
class Animation;
class Instance;
class Route;
}  // namespace zr
class ImageButton;
class QLabel;

class AlertSheet : public DialogPanel {
  Q_OBJECT

 public:
  static constexpr int kWidth = 400;
  static constexpr int kPadding = 20;
  static constexpr qint64 kSlideMs = 400;
  static constexpr QRgb kBackground = 0xFF212225;
  static constexpr QRgb kLayerColour = 0xDD000000;

  explicit AlertSheet(zr::Instance& instance, QWidget* parent = nullptr);
  // A sheet `width` wide.
  AlertSheet(zr::Instance& instance, int width, QWidget* parent = nullptr);
  ~AlertSheet() override;

  // Pushes `sheet` on the window's navigator and slides it in; a tap on the
  // layer and Escape close it when `closesOnLayerTap`.
  static zr::Route* show(zr::Instance& instance, AlertSheet* sheet, bool closesOnLayerTap);

  // 0 while below the window, 1 when centred.
  double slide() const;

 protected:
  zr::Instance& instance() const { return instance_; }
  QFont font(const ZrTextStyle& style) const { return style.font(instance_); }
  // The window's locale, for zrTr.
  QString locale() const;

  // A label in `style`, `width` wide when given (else as wide as the text);
  // one that is made to wrap balances its lines (BalancedLabel).
  QLabel* label(const QString& text, const ZrTextStyle& style, int width = 0);
  // A button of `size` showing `text` over `background`.
  ImageButton* button(const QString& text, const ZrTextStyle& style, QSize size, QPixmap background = {});

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startSliding();
  void place();

  zr::Instance& instance_;
  std::unique_ptr<zr::Animation> slide_;
  zr::Subscription frames_;
};

// A rounded rectangle of `colour`, `size` at the screen's pixel ratio: the
// plain buttons' background.
QPixmap roundedFill(QSize size, QColor colour, qreal radius);

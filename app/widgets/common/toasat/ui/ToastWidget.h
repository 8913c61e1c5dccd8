#pragma once
// The toast on screen: it covers the window (as an overlay entry that lets
// the mouse through) and paints the bar. Over its first second it fades in
// and rises from the bottom edge to 80 % of the way from the centre to the
// bottom edge; then, at once, it runs back over the next second. Both follow
// the cubic curve (0.075, 0.82), (0.165, 1.0).
//
// Threads: GUI thread only.

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include "runtime/Animation.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class ToastWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kAnimationMs = 1000;
  static constexpr int kBarHeight = 44;
  static constexpr int kPadding = 16;
  static constexpr int kIconSize = 24;
  static constexpr int kGap = 8;
  // Vertical placement, -1 at the top edge, 0 in the middle, 1 at the bottom.
  static constexpr double kHiddenAlignment = 1.0;
  static constexpr double kShownAlignment = 0.8;

  ToastWidget(zr::Instance& instance, const QString& message, QPixmap icon, int maxWidth, QWidget* parent = nullptr);

  const QString& message() const { return message_; }
  // The message as it fits into the bar.
  const QString& shownText() const { return shownText_; }
  // The bar's place for the current moment of the animation.
  QRect barRect() const;
  double opacity() const { return show_.value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int contentWidth() const;

  QString message_;
  QString shownText_;
  QPixmap icon_;
  QFont font_;
  int maxWidth_;
  int naturalWidth_ = 0;
  zr::Animation show_;
  zr::Subscription frames_;
  zr::Subscription statuses_;
};

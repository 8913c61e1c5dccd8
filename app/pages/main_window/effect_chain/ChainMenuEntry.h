#pragma once
// One entry of the chain editor's menus: an icon (20 x 20, tinted with the
// entry's colour, none for a plain text entry), an 8 px gap and the text,
// 48 px high. A tap closes the menu, then runs the action; an entry without
// an action closes nothing and does nothing.
//
// Threads: GUI thread only.

#include <QColor>
#include <QWidget>

#include <functional>

#include "widgets/common/ui/TapGesture.h"

namespace zr {
class Instance;
}

class ChainMenuEntry final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 48;
  static constexpr int kIconSize = 20;
  static constexpr int kGap = 8;

  // `key`: the untranslated text, also the entry's object name.
  ChainMenuEntry(zr::Instance& instance, const QString& key, const QString& icon, QRgb colour,
                 std::function<void()> action, QWidget* parent = nullptr);

  QRgb colour() const { return colour_; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> action_;
  QRgb colour_;
  TapGesture tap_;
};

#pragma once
// A filled box with rounded corners that reacts to a tap (the left button
// pressed on it and released over it): the app bar's buttons and choosers.
// Its children are laid out by its owner; the pointer's light is drawn
// over them.
//
// Threads: GUI thread only.

#include <functional>

#include "widgets/common/ui/RoundedBox.h"
#include "widgets/common/ui/TapGesture.h"

class TapBox final : public RoundedBox {
  Q_OBJECT

 public:
  TapBox(QColor fill, qreal radius, std::function<void()> onTap, QWidget* parent = nullptr);

  // What a tap does (the owner's rebuild may change it).
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

 protected:
  QColor overlay() const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::function<void()> onTap_;
  TapGesture tap_;
  bool hovered_ = false;
};

#pragma once
// The module bar: one button per module type, spread over the width. A tap
// appends a module of that type; a drag carries a new module of it into the
// chain (the button stays, the drag flag stays down).
//
// Threads: GUI thread only.

#include <QWidget>

#include <vector>

#include "widgets/common/ui/TapGesture.h"

namespace zr {
class Instance;
}

class EffectController;

class EffectMenuButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;
  static constexpr QSize kDragPicture{76, 54};

  EffectMenuButton(zr::Instance& instance, EffectController& controller, int typeId, QWidget* parent = nullptr);
  int typeId() const { return typeId_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  zr::Instance& instance_;
  EffectController& controller_;
  int typeId_;
  QPixmap picture_;
  TapGesture tap_;
  QPointF pressPos_;
};

class EffectMenuWidget final : public QWidget {
  Q_OBJECT

 public:
  EffectMenuWidget(zr::Instance& instance, EffectController& controller, QWidget* parent = nullptr);
  const std::vector<EffectMenuButton*>& buttons() const { return buttons_; }

 private:
  std::vector<EffectMenuButton*> buttons_;
};

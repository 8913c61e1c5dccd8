#pragma once
// One row of a pick list: a check box and a text (a chosen file in the
// import dialogs). A click anywhere on the row, box or text, reports the
// opposite of the tick it shows; the row does not tick itself: its owner
// decides and calls setSelected.
//
// Threads: GUI thread only.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "runtime/Subscription.h"
#include "widgets/common/ui/TapGesture.h"

namespace zr {
class Instance;
}

class List_checkBox final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;
  static constexpr int kGap = 20;
  // The check box's target; its frame is kBoxSide square in the middle.
  static constexpr int kBoxTarget = 32;
  static constexpr int kBoxSide = 18;
  static constexpr double kTextPixels = 14;

  List_checkBox(zr::Instance& instance, bool isSelected, std::function<void(bool)> onChanged, QString text,
                double width, QWidget* parent = nullptr);

  bool isSelected() const { return isSelected_; }
  void setSelected(bool isSelected);
  const QString& text() const { return text_; }
  void setText(const QString& text);

  // Where the box and the text are drawn, in the row's coordinates.
  QRect boxRect() const;
  QRect textRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  zr::Instance& instance_;
  bool isSelected_;
  std::function<void(bool)> onChanged_;
  QString text_;
  double width_;
  TapGesture tap_;
  bool hovered_ = false;
  std::vector<zr::Subscription> subscriptions_;
};

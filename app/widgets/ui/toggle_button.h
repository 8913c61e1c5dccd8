#pragma once
// One tab of a row of text tabs. The tabs of a row share the instance's
// ListSelectedController, whose selected index says which tab is selected;
// the selected tab is underlined. A click selects the tab and tells every
// listener of the index, even when it was already selected.
//
// Threads: GUI thread only.

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "widgets/common/ui/TapGesture.h"

namespace zr {
class Instance;
}

// The selected tab of the main window's tab rows, registered by type with
// the window's other page controllers.
class ListSelectedController {
 public:
  zr::Observable<int>& selectedIndex() { return *selectedIndex_; }

  // The index outlives the controller for a tab that still holds it after
  // the controller was removed (a disconnect), as the tab found it.
  std::shared_ptr<zr::Observable<int>> sharedSelectedIndex() const { return selectedIndex_; }

 private:
  std::shared_ptr<zr::Observable<int>> selectedIndex_ = std::make_shared<zr::Observable<int>>(0);
};

class ZrToggleButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kUnderlineGap = 6;
  static constexpr int kUnderlineHeight = 2;
  static constexpr int kUnderlineExtra = 15;
  static constexpr double kLabelPixels = 14;

  // Finds the ListSelectedController by type now (it must be registered).
  // `label` is shown as given: the owner translates it.
  ZrToggleButton(zr::Instance& instance, int index, QString label, QWidget* parent = nullptr);

  int index() const { return index_; }
  bool isSelected() const;
  void setLabel(const QString& label);
  const QString& label() const { return label_; }
  // The label as drawn, in its font: whole, or cut with "…" where the tab
  // is narrower.
  QString shownLabel() const;
  QFont labelFont() const;

  // The underline's place in the tab.
  QRect underlineRect() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // Sets the index to this tab's and tells the listeners, also when it was
  // this tab's already.
  void select();
  int underlineWidth() const;

  zr::Instance& instance_;
  int index_;
  QString label_;
  std::shared_ptr<zr::Observable<int>> selectedIndex_;
  TapGesture tap_;
  std::vector<zr::Subscription> subscriptions_;
};

#pragma once
// The signal-chain editor's view: a framed box with the signal line, the
// two half areas (drop targets with their right-click menus: add a module,
// paste) and, centred at its top, one module view per module; below it the
// module bar. It rebuilds its module views whenever the controller updates
// and the chain or the selection changed.
//
// The controller is looked up when the view is made; a view made without
// one (no device) stays empty.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

#include "pages/main_window/effect_chain/ChainDrag.h"
#include "pages/main_window/effect_chain/Effect.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}

class ContextMenu;
class EffectController;
class EffectItem;
class EffectMenuWidget;

// The left or right half of the chain box: a drop target that draws
// nothing, with its right-click menu.
class ChainHalfArea final : public QWidget, public ChainDropTarget {
  Q_OBJECT

 public:
  enum class Side { left, right };
  static constexpr double kMenuWidth = 120;
  static constexpr QRgb kMenuText = 0xFFFFFFFF;

  ChainHalfArea(zr::Instance& instance, EffectController& controller, Side side, QWidget* parent = nullptr);
  Side side() const { return side_; }
  // Opens the menu at `global`, as a right click does.
  ContextMenu* openMenu(QPoint global);
  // The type submenu of "Add", at `global`.
  ContextMenu* openTypeMenu(QPoint global);

  bool acceptsDrag(const EffectDragingData& data) const override;
  void dragDrop(const EffectDragingData& data, const QRectF& picture) override;

 private:
  QList<QWidget*> menuEntries();
  void place(const QString& type);

  zr::Instance& instance_;
  EffectController& controller_;
  Side side_;
};

class ZrEffectChainWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBorder = 3;
  static constexpr QRgb kBorderColour = 0xFF2B2C2E;
  static constexpr int kCornerRadius = 4;
  static constexpr int kPadding = 8;
  static constexpr QRgb kSignalLine = 0xFF444547;
  static constexpr int kSignalInset = 16;
  static constexpr int kBarHeight = 80;

  explicit ZrEffectChainWidget(zr::Instance& instance, QWidget* parent = nullptr);
  ~ZrEffectChainWidget() override;

  const std::vector<EffectItem*>& items() const { return items_; }
  ChainHalfArea* leftArea() const { return left_; }
  ChainHalfArea* rightArea() const { return right_; }
  EffectMenuWidget* moduleBar() const { return bar_; }
  QWidget* chainBox() const { return box_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void layoutBox();
  // The controller has gone: nothing here may reach it any more.
  void letGo();

  zr::Instance& instance_;
  EffectController* controller_ = nullptr;
  QWidget* box_ = nullptr;
  ChainHalfArea* left_ = nullptr;
  ChainHalfArea* right_ = nullptr;
  QWidget* row_ = nullptr;
  EffectMenuWidget* bar_ = nullptr;
  std::vector<EffectItem*> items_;
  // What the module views show: rebuilt only when it changes.
  std::vector<std::shared_ptr<Effect>> shown_;
  std::vector<Effect> shownValues_;
  int shownSelection_ = -2;
  zr::Subscription updates_;
  zr::Subscription closing_;
};

#pragma once
// A menu with submenus, opened under a control: the application menu and
// the drum panel's pattern menu. Each level is a popup menu (the
// dropdown's card) on a route of its own, so nothing runs a modal loop.
//
// A tap on an entry with a submenu opens the submenu beside it (to the
// right, or to the left where the window has no room on the right), the
// look's drop lower; a tap on the entry whose submenu is open closes that
// submenu. A tap on a leaf closes every level and then runs its action.
// A click outside every level closes them all; a click on a level below an
// open submenu closes the submenu and acts on what it hit there. Escape
// closes the top level. The leaf holding the current value is marked, and
// so is the way to it through the levels above.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "common/style/ui/TextStyle.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}
#include "widgets/dropdown_search/ui/popupMenu.h"

struct CascadeMenuItem {
  QString label;  // shown as given
  // The least width of the label (its text's width when wider).
  std::optional<int> labelWidth;
  std::function<void()> action;           // a leaf's
  std::vector<CascadeMenuItem> children;  // a submenu's entries
  // A leaf that holds the current value: marked as every pick list marks
  // it; the entries leading to it show the accent colour.
  bool checked = false;
};

struct CascadeMenuLook {
  ZrTextStyle text{QColor::fromRgba(0xFFCCCCCC), 14.0};
  int entryHeight = 32;
  // Bounds of a submenu's card (the first level takes its entries' size).
  QSize submenuMinSize{0, 0};
  QSize submenuMaxSize{400, 600};
  int submenuDrop = 0;
};

class ZrCascadeMenu final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHorizontalPadding = 12;
  static constexpr int kArrowWidth = 20;
  static constexpr int kVerticalPadding = 8;

  // Opens the first level under `anchor`.
  static ZrCascadeMenu* open(zr::Instance& instance, const QWidget& anchor, std::vector<CascadeMenuItem> items,
                             CascadeMenuLook look);

  ~ZrCascadeMenu() override;

  const std::vector<CascadeMenuItem>& items() const { return items_; }
  // The entry widgets, in order.
  const std::vector<QWidget*>& entries() const { return entries_; }
  // Whether entry `index` is marked: the checked leaf, or the way to it.
  bool isMarked(int index) const;
  // The open submenu of this level, or null.
  ZrCascadeMenu* openSubmenu() const;
  PopupMenuPanel* panel() const { return panel_; }
  bool isOpen() const;

  // What a tap on entry `index` does.
  void activate(int index);
  // Closes this level and every level above and below it.
  void closeAll();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ZrCascadeMenu(zr::Instance& instance, std::vector<CascadeMenuItem> items, CascadeMenuLook look,
                ZrCascadeMenu* parentMenu);
  QSize naturalSize() const;
  void showSubmenu(int index);
  void submenuClosed(ZrCascadeMenu* submenu);

  zr::Instance& instance_;
  std::vector<CascadeMenuItem> items_;
  CascadeMenuLook look_;
  QPointer<ZrCascadeMenu> parentMenu_;
  QPointer<ZrCascadeMenu> submenu_;
  int submenuIndex_ = -1;
  QPointer<PopupMenuPanel> panel_;
  std::vector<QWidget*> entries_;
  // Where the last click on this level's barrier (outside its card) ended,
  // in the window's coordinates.
  std::optional<QPoint> barrierClick_;
  bool closingAll_ = false;
  std::vector<zr::Subscription> subscriptions_;
};

/*
 * Builds one level of a cascading menu as a scrolling column of painted entries inside a popup
 * panel, and links levels into a chain through parentMenu_ and submenu_. A tap on an entry calls
 * activate, which either opens a child level through showSubmenu or closes the whole chain with
 * closeAll and then runs the leaf's action. Each level filters mouse releases on its route to
 * record where a click landed outside its card. When a child's panel closes, submenuClosed uses
 * the child's recorded click to close this level too, or to act on the entry under the click.
 * closingAll_ marks levels that are closing together, so their recorded clicks are ignored.
 */
#include "widgets/menu/ui/ZrCascadeMenu.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "widgets/common/ui/CurrentRowMark.h"
#include "widgets/common/ui/InkColours.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "widgets/common/ui/TapGesture.h"
#include "widgets/common/ui/WheelScrollArea.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/common/ui/TextLines.h"

namespace {

const QColor kScrollBarColour = QColor::fromRgba(0xFF404040);

// One entry: its label, an arrow when it opens a submenu, the pointer's
// light.
// Whether `item` is the checked leaf or leads to it.
bool holdsCurrent(const CascadeMenuItem& item) {
  if (item.checked) return true;
  // The function is passed to itself as the predicate, so a checked item at any depth counts. An
  // item with no children and checked false gives false.
  return std::any_of(item.children.begin(), item.children.end(), holdsCurrent);
}

// Draws everything in paintEvent: the current-row marking, the ink for hover and press, the label
// and an optional chevron. A completed tap calls onTap_.
class CascadeEntry final : public QWidget {
 public:
  CascadeEntry(QString label, bool hasSubmenu, bool current, QFont font, QColor colour, std::function<void()> onTap)
      : label_(std::move(label)),
        hasSubmenu_(hasSubmenu),
        current_(current),
        colour_(current ? QColor::fromRgba(kCurrentRowText) : colour),
        onTap_(std::move(onTap)) {
    setFont(font);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The checked leaf gets the shared check mark. An entry that only leads to the checked leaf
    // gets a plain fill instead.
    if (current_ && !hasSubmenu_) {
      paintCurrentRowMark(painter, rect(), layoutDirection());
    } else if (current_) {
      painter.fillRect(rect(), QColor::fromRgba(kCurrentRowFill));
    }
    // The ink is painted after the marking, so hover and press still show on marked rows.
    painter.fillRect(rect(), inkColour(tap_.isPressed(), underMouse()));
    // A marked leaf keeps its text clear of the check mark.
    const int arrow = hasSubmenu_ || current_ ? ZrCascadeMenu::kArrowWidth : 0;
    // Example: with padding 12 and an arrow slot of 20, a 200-wide entry lays out its text from x
    // 12 to x 168.
    const QRect text =
        rect().adjusted(ZrCascadeMenu::kHorizontalPadding, 0, -ZrCascadeMenu::kHorizontalPadding - arrow, 0);
    painter.setPen(colour_);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     text_lines::oneLine(label_, fontMetrics(), text.width()));
    if (hasSubmenu_) {
      // The chevron is centred in the arrow slot. On a 200-wide entry x is 200 − 12 − 10 = 178,
      // and the chevron spans 4 px across and 8 px high about the vertical middle.
      const qreal x = width() - ZrCascadeMenu::kHorizontalPadding - arrow / 2.0;
      const qreal y = height() / 2.0;
      painter.setPen(QPen(colour_, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath chevron;
      chevron.moveTo(x - 2, y - 4);
      chevron.lineTo(x + 2, y);
      chevron.lineTo(x - 2, y + 4);
      painter.drawPath(chevron);
    }
  }
  bool event(QEvent* event) override {
    // A hover change only asks for a repaint; paintEvent reads underMouse() when it draws.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QWidget::event(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (tap_.press(*event)) update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The repaint runs whether or not the release completes a tap, so the pressed ink is redrawn
    // either way.
    const bool tapped = tap_.release(*event, rect());
    update();
    if (tapped && onTap_) {
      // The callback is copied before it runs, because the tap may close the menu and destroy this
      // entry while the call is still running.
      std::function<void()> action = onTap_;
      action();
    }
  }

 private:
  QString label_;
  bool hasSubmenu_;
  bool current_;
  QColor colour_;
  std::function<void()> onTap_;
  TapGesture tap_;
};

}  // namespace

// Entries capture their index rather than a reference into items_, and activate checks that index
// against items_ again.
ZrCascadeMenu::ZrCascadeMenu(zr::Instance& instance, std::vector<CascadeMenuItem> items, CascadeMenuLook look,
                             ZrCascadeMenu* parentMenu)
    : instance_(instance), items_(std::move(items)), look_(std::move(look)), parentMenu_(parentMenu) {
  auto* scroller = new WheelScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setWidgetResizable(true);
  scroller->viewport()->setAutoFillBackground(false);
  scroller->setAttribute(Qt::WA_TranslucentBackground);
  applyScrollBarLook(*scroller->verticalScrollBar(), kScrollBarColour);
  auto* column = new QWidget;
  column->setAttribute(Qt::WA_TranslucentBackground);
  auto* rows = new QVBoxLayout(column);
  // These margins are the 2 * kVerticalPadding that naturalSize adds to the entries' height.
  rows->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
  rows->setSpacing(0);
  const QFont font = look_.text.font(instance_);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const CascadeMenuItem& item = items_[i];
    auto* entry = new CascadeEntry(item.label, !item.children.empty(), holdsCurrent(item), font, look_.text.colour,
                                   [this, i] { activate(static_cast<int>(i)); });
    // The fixed height keeps naturalSize's entryHeight × count equal to the real column height.
    entry->setFixedHeight(look_.entryHeight);
    rows->addWidget(entry);
    entries_.push_back(entry);
  }
  // The stretch takes any extra height, for example a submenu card raised to submenuMinSize, so
  // the entries stay at the top.
  rows->addStretch(1);
  scroller->setWidget(column);
  // setWidget fills the column with the window's colour, which would hide
  // the card.
  column->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller);
}

ZrCascadeMenu::~ZrCascadeMenu() = default;

ZrCascadeMenu* ZrCascadeMenu::open(zr::Instance& instance, const QWidget& anchor, std::vector<CascadeMenuItem> items,
                                   CascadeMenuLook look) {
  // The root level has no parent menu. Its route is filtered below so that clicks outside its card
  // are recorded in barrierClick_.
  auto* menu = new ZrCascadeMenu(instance, std::move(items), std::move(look), nullptr);
  menu->panel_ = customShowMenu(instance, anchor, menu, menu->naturalSize());
  if (zr::Route* route = menu->panel_->route()) route->installEventFilter(menu);
  return menu;
}

// Example: padding 12 and arrow 20 with two entries, one a 59-px label leading to a submenu and
// one with labelWidth 100, give width max(24 + 60 + 20, 24 + 100 + 0) = 124 when no leaf of this
// level is checked. Six entries of 32 px give a height of 16 + 192 = 208.
QSize ZrCascadeMenu::naturalSize() const {
  const QFontMetrics metrics(look_.text.font(instance_));
  // Where a leaf of this level is checked, every leaf has room for the mark.
  const bool marks = std::any_of(items_.begin(), items_.end(), [](const CascadeMenuItem& item) { return item.checked; });
  int width = 0;
  for (const CascadeMenuItem& item : items_) {
    // A fixed width is the least the label gets: a longer text is not cut.
    const int label = std::max(item.labelWidth.value_or(0), metrics.horizontalAdvance(item.label) + 1);
    width = std::max(width, 2 * kHorizontalPadding + label + (item.children.empty() && !marks ? 0 : kArrowWidth));
  }
  QSize size(width, 2 * kVerticalPadding + look_.entryHeight * static_cast<int>(items_.size()));
  // Only submenus are bounded; the root keeps its natural size.
  if (parentMenu_) {
    // A list that scrolls gives its bar room beside the labels rather than
    // cutting them.
    if (size.height() > look_.submenuMaxSize.height()) size.rwidth() += kScrollBarThickness;
    size = size.expandedTo(look_.submenuMinSize).boundedTo(look_.submenuMaxSize);
  }
  return size;
}

bool ZrCascadeMenu::isMarked(int index) const {
  // An index outside items_ gives false.
  return index >= 0 && static_cast<std::size_t>(index) < items_.size() &&
         holdsCurrent(items_[static_cast<std::size_t>(index)]);
}

// A submenu whose panel has closed is not reported, even while submenu_ still points at it.
ZrCascadeMenu* ZrCascadeMenu::openSubmenu() const { return submenu_ && submenu_->isOpen() ? submenu_.data() : nullptr; }

bool ZrCascadeMenu::isOpen() const { return panel_ && panel_->isOpen(); }

void ZrCascadeMenu::activate(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
  const CascadeMenuItem& item = items_[static_cast<std::size_t>(index)];
  if (!item.children.empty()) {
    // Taken before anything closes, because closing changes what openSubmenu reports.
    const bool wasOpen = openSubmenu() != nullptr && submenuIndex_ == index;
    if (ZrCascadeMenu* open = openSubmenu()) open->closeAll();
    if (!wasOpen) showSubmenu(index);
    return;
  }
  // The menu closes before the action runs; the action outlives it.
  std::function<void()> action = item.action;
  closeAll();
  if (action) action();
}

void ZrCascadeMenu::showSubmenu(int index) {
  QWidget* entry = entries_[static_cast<std::size_t>(index)];
  zr::Navigator& navigator = zr::Navigator::of(instance_);
  // Example: a 150-wide level at window x 700 in a 1000-wide window, with an entry at y 80 and a
  // drop of 0, gives the anchor (850, 80, 300, 80).
  const QPoint menuTopLeft = mapTo(&navigator, QPoint(0, 0));
  const int entryTop = entry->mapTo(&navigator, QPoint(0, 0)).y();
  // The anchor runs from this level's right edge to its left edge: the
  // submenu opens right of it, or left of it nearer the window's right edge.
  const MenuAnchor anchor{static_cast<double>(menuTopLeft.x() + width()),
                          static_cast<double>(entryTop + look_.submenuDrop),
                          static_cast<double>(navigator.width() - menuTopLeft.x()), static_cast<double>(entryTop)};
  // The child copies its items and this level's look, and takes this level as its parent so
  // closeAll can walk up to the root.
  auto* submenu = new ZrCascadeMenu(instance_, items_[static_cast<std::size_t>(index)].children, look_, this);
  submenu->panel_ = new PopupMenuPanel(submenu, submenu->naturalSize(), anchor, layoutDirection());
  RoutePopup::pushOn(instance_, submenu->panel_);
  if (zr::Route* route = submenu->panel_->route()) route->installEventFilter(submenu);
  // The QPointer skips the call when the child is already destroyed by the time its panel reports
  // the close. Passing this as the context drops the connection if this level goes first.
  connect(submenu->panel_, &RoutePopup::closed, this, [this, submenu = QPointer<ZrCascadeMenu>(submenu)] {
    if (submenu) submenuClosed(submenu);
  });
  submenu_ = submenu;
  submenuIndex_ = index;
}

void ZrCascadeMenu::submenuClosed(ZrCascadeMenu* submenu) {
  // A close from a child that is no longer this level's current submenu is ignored.
  if (submenu != submenu_) return;
  // The child's click is used only when the child closed on its own from that click. During
  // closeAll the click is dropped.
  const std::optional<QPoint> click = submenu->closingAll_ ? std::nullopt : submenu->barrierClick_;
  const int closedIndex = submenuIndex_;
  submenu_ = nullptr;
  submenuIndex_ = -1;
  // Nothing more happens when there was no click, when this level is itself closing in a closeAll,
  // or when its panel is gone.
  if (!click || closingAll_ || !isOpen()) return;
  const QRect card(panel_->mapTo(&zr::Navigator::of(instance_), QPoint(0, 0)), panel_->size());
  if (!card.contains(*click)) {
    // Outside this level too: it closes as if the click had been on its own
    // barrier.
    barrierClick_ = click;
    panel_->close();
    return;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    QWidget* entry = entries_[i];
    const QRect area(entry->mapTo(&zr::Navigator::of(instance_), QPoint(0, 0)), entry->size());
    // A click on the entry whose submenu just closed is not activated again, so that tap closes
    // the submenu instead of reopening it.
    if (area.contains(*click) && static_cast<int>(i) != closedIndex) {
      activate(static_cast<int>(i));
      return;
    }
  }
}

// Marks every level from the root down to the deepest submenu, then closes their panels deepest
// first. The QPointers skip any level destroyed by an earlier close in the same loop.
void ZrCascadeMenu::closeAll() {
  ZrCascadeMenu* root = this;
  while (root->parentMenu_) root = root->parentMenu_;
  std::vector<QPointer<ZrCascadeMenu>> chain;
  for (ZrCascadeMenu* level = root; level != nullptr; level = level->submenu_) {
    level->closingAll_ = true;
    chain.emplace_back(level);
  }
  // Deepest first, so each child's closed signal reaches a parent already marked closingAll_, and
  // submenuClosed then ignores the child's click.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (*it && (*it)->panel_) (*it)->panel_->close();
  }
}

bool ZrCascadeMenu::eventFilter(QObject* watched, QEvent* event) {
  // The type is checked first: the panel's own teardown sends events here
  // while it is no longer a whole panel, and reading it then is undefined.
  if (event->type() == QEvent::MouseButtonRelease && panel_ && watched == panel_->route()) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // Only a release outside this card is stored; a release inside leaves the earlier value.
    if (!panel_->geometry().contains(at)) barrierClick_ = at;
  }
  // The event is never consumed here, so the route still handles the click.
  return QWidget::eventFilter(watched, event);
}

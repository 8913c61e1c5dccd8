/*
 * Assembles the chain editor: a ChainBox that paints the frame and signal line, two ChainHalfArea
 * drop targets over its halves, a fixed-size row of EffectItems centred on top of them, and the
 * EffectMenuWidget strip below. The view subscribes to the controller's updates and closing. Each
 * update calls rebuild, which compares the effect pointers, their values and the selection with
 * what is shown, and only on a difference replaces every module view. layoutBox places the halves
 * and the row by hand and runs again from the event filter. After letGo the controller pointer is
 * null and rebuild does nothing.
 */
#include "pages/main_window/effect_chain/ZrEffectChainWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "pages/main_window/effect_chain/ChainMenuEntry.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/effect_chain/EffectItem.h"
#include "pages/main_window/effect_chain/EffectMenuWidget.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "runtime/Instance.h"
#include "runtime/ui/ReleaseWidget.h"
#include "widgets/contextmenu/ui/context_menu_area.h"

// The pictures are compiled into the library; a static build must ask for
// them explicitly (outside any namespace).
static void initChainResources() { Q_INIT_RESOURCE(effect_chain); }

namespace {

constexpr const char* kAddIcon = "assets/image/effect_chain/chain_icon_add.png";
constexpr QRgb kPasteGreyed = 0xFF9E9E9E;
constexpr QRgb kPasteText = 0xFFCCCCCC;

// The framed box with the signal line across its middle.
class ChainBox final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    using W = ZrEffectChainWidget;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen width as inset keeps the whole stroke inside the widget: 1.5 px for the 3 px
    // border.
    const double inset = W::kBorder / 2.0;
    painter.setPen(QPen(QColor::fromRgba(W::kBorderColour), W::kBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), W::kCornerRadius, W::kCornerRadius);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Antialiasing is off so the signal line stays a crisp 1 px at mid-height, 16 px in from each
    // side.
    painter.fillRect(QRect(W::kSignalInset, height() / 2, width() - 2 * W::kSignalInset, 1),
                     QColor::fromRgba(W::kSignalLine));
  }
};

}  // namespace

// ---- the half areas ---------------------------------------------------------------------------

ChainHalfArea::ChainHalfArea(zr::Instance& instance, EffectController& controller, Side side, QWidget* parent)
    : QWidget(parent), instance_(instance), controller_(controller), side_(side) {
  setObjectName(side == Side::left ? QStringLiteral("leftArea") : QStringLiteral("rightArea"));
  // The ContextMenuArea gets a builder, so each menu's entries come fresh from menuEntries.
  new ContextMenuArea(instance, this, [this] { return menuEntries(); }, kMenuWidth);
}

QList<QWidget*> ChainHalfArea::menuEntries() {
  QList<QWidget*> entries;
  // The QPointers make the Add action do nothing if the area or the entry is deleted before it
  // runs.
  QPointer<ChainHalfArea> self = this;
  auto* add = new ChainMenuEntry(instance_, QStringLiteral("Add"), QString::fromLatin1(kAddIcon), kMenuText, {});
  // "Add" gives way to its submenu of the types, opened beside it.
  QPointer<QWidget> entry = add;
  add->setAction([self, entry] {
    // The submenu opens at the entry's top-right corner.
    if (self && entry) self->openTypeMenu(entry->mapToGlobal(QPoint(entry->width(), 0)));
  });
  entries << add;
  // Paste is enabled only if a module was copied when the menu was built.
  const bool copied = controller_.copiedEffect != nullptr;
  EffectController* controller = &controller_;
  const Side side = side_;
  std::function<void()> paste;
  if (copied) {
    paste = [controller, side] {
      // Left pastes at index 0; right pastes at effects.size(), after the last module: with 5
      // modules, index 5.
      controller->pasteInsertEffect(side == Side::left ? 0 : static_cast<int>(controller->effects.size()));
    };
  }
  entries << new ChainMenuEntry(instance_, QStringLiteral("Paste"), QString::fromLatin1(kPasteIcon),
                                copied ? kPasteText : kPasteGreyed, paste);
  return entries;
}

ContextMenu* ChainHalfArea::openMenu(QPoint global) {
  return showContextMenu(instance_, global, [this] { return menuEntries(); }, kMenuWidth);
}

ContextMenu* ChainHalfArea::openTypeMenu(QPoint global) {
  QPointer<ChainHalfArea> self = this;
  return showContextMenu(
      instance_, global,
      [this, self] {
        QList<QWidget*> entries;
        for (const QString& type : effectTypeNames()) {
          entries << new ChainMenuEntry(instance_, type, QString(), kMenuText, [self, type] {
            // A type picked after this area is gone does nothing.
            if (self) self->place(type);
          });
        }
        return entries;
      },
      kMenuWidth);
}

void ChainHalfArea::place(const QString& type) {
  const std::shared_ptr<Effect> effect = controller_.newEffect(type);
  // Left inserts at the front; right appends.
  if (side_ == Side::left) {
    controller_.insertEffect(effect, 0);
  } else {
    controller_.addEffect(effect);
  }
}

// Any payload with an effect is accepted, including a module moved from the chain itself.
bool ChainHalfArea::acceptsDrag(const EffectDragingData& data) const { return data.effect != nullptr; }

void ChainHalfArea::dragDrop(const EffectDragingData& data, const QRectF&) {
  EffectController& controller = controller_;
  if (data.isNew) {
    if (side_ == Side::left) {
      controller.insertEffect(data.effect, 0);
    } else {
      controller.addEffect(data.effect);
    }
  } else if (data.isMove) {
    // A move goes to the first or the last index: with 5 modules, the right half moves it to 4.
    controller.moveTo(data.effect->index, side_ == Side::left ? 0 : static_cast<int>(controller.effects.size()) - 1);
  }
}

// ---- the chain view -------------------------------------------------------------------------

ZrEffectChainWidget::ZrEffectChainWidget(zr::Instance& instance, QWidget* parent)
    : QWidget(parent), instance_(instance) {
  // The resources are registered before any child below loads a picture.
  initChainResources();
  initMainWindowResources();
  setObjectName(QStringLiteral("ZrEffectChainWidget"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  box_ = new ChainBox(this);
  box_->setObjectName(QStringLiteral("chainBox"));
  // The box has no layout; this filter re-runs layoutBox when the box is resized.
  box_->installEventFilter(this);
  column->addWidget(box_, 1);
  auto* strip = new QWidget(this);
  strip->setFixedHeight(kBarHeight);
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(strip);

  // Without a registered controller only the box and an empty strip remain; row_ stays null, so
  // layoutBox returns at once.
  if (!instance.controllers().isRegistered<EffectController>()) return;
  controller_ = &instance.controllers().find<EffectController>();
  left_ = new ChainHalfArea(instance, *controller_, ChainHalfArea::Side::left, box_);
  right_ = new ChainHalfArea(instance, *controller_, ChainHalfArea::Side::right, box_);
  row_ = new QWidget(box_);
  row_->setObjectName(QStringLiteral("moduleRow"));
  auto* rowLayout = new QHBoxLayout(row_);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  // SetFixedSize makes row_ take its layout's size hint, which follows the items' fixed sizes.
  rowLayout->setSizeConstraint(QLayout::SetFixedSize);
  // A LayoutRequest on the row, as when an item's size changes, re-centres the row.
  row_->installEventFilter(this);
  bar_ = new EffectMenuWidget(instance, *controller_, strip);
  stripLayout->addWidget(bar_);
  updates_ = controller_->onUpdate([this] { rebuild(); });
  closing_ = controller_->onClosing([this] { letGo(); });
  // Builds the module views at once rather than waiting for the first update.
  rebuild();
  // The first module is selected once the view shows.
  controller_->setCurrentIndex(0);
}

ZrEffectChainWidget::~ZrEffectChainWidget() = default;

void ZrEffectChainWidget::letGo() {
  // A drag still in progress is cancelled, since its drop would reach the controller.
  if (ChainDrag* drag = ChainDrag::active()) drag->cancel();
  updates_.cancel();
  closing_.cancel();
  // With controller_ null, every later rebuild returns at once.
  controller_ = nullptr;
  // The module views, half areas and bar hold the controller: they take no
  // input from now on.
  box_->setEnabled(false);
  bar_->setEnabled(false);
}

void ZrEffectChainWidget::rebuild() {
  if (!controller_) return;
  const std::vector<std::shared_ptr<Effect>>& effects = controller_->effects;
  std::vector<Effect> values;
  values.reserve(effects.size());
  // Value copies let the check below catch in-place edits of a shared Effect, such as a renamed
  // model, which comparing pointers alone would miss.
  for (const auto& effect : effects) values.push_back(*effect);
  // If pointers, values and selection all match, the current views stay as they are, with their
  // animations and any open menu.
  if (effects == shown_ && values == shownValues_ && controller_->currentIndex() == shownSelection_) return;
  shown_ = effects;
  shownValues_ = std::move(values);
  shownSelection_ = controller_->currentIndex();
  // Every view is replaced, not only the changed ones.
  for (EffectItem* item : items_) zr::releaseWidget(item);
  items_.clear();
  auto* rowLayout = static_cast<QHBoxLayout*>(row_->layout());
  for (size_t i = 0; i < effects.size(); ++i) {
    // Each item gets the shared Effect pointer, and only the item at the current index is drawn
    // selected.
    auto* item = new EffectItem(instance_, effects[i], *controller_, static_cast<int>(i) == shownSelection_, row_);
    rowLayout->addWidget(item);
    items_.push_back(item);
  }
  // activate settles the row's size now, so layoutBox reads the new sizeHint.
  rowLayout->activate();
  layoutBox();
}

void ZrEffectChainWidget::layoutBox() {
  if (!row_) return;
  const QRect inner = box_->rect();
  left_->setGeometry(0, 0, inner.width() / 2, inner.height());
  // Both halves are width / 2 wide, the right one flush with the right edge: a 301 px box gives
  // 0–149 and 151–300.
  right_->setGeometry(inner.width() - inner.width() / 2, 0, inner.width() / 2, inner.height());
  const QSize rowSize = row_->sizeHint();
  // The row is centred horizontally, its top below the border and padding: 3 + 8 = 11 px.
  row_->setGeometry((inner.width() - rowSize.width()) / 2, kBorder + kPadding, rowSize.width(), rowSize.height());
  // Raised above the halves so the module views get pointer input before the areas beneath them.
  row_->raise();
}

bool ZrEffectChainWidget::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == box_ && event->type() == QEvent::Resize) ||
      (watched == row_ && event->type() == QEvent::LayoutRequest)) {
    layoutBox();
  }
  // The filter only watches; the event still goes on to the watched widget.
  return QWidget::eventFilter(watched, event);
}

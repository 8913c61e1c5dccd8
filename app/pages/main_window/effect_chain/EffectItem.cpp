/*
 * Builds and drives one module view of the chain. The constructor loads the switch and module
 * pictures for the effect's type and on/off state. It then subscribes to the three animations, the
 * event bus and the text settings, so that each frame or font change calls relayout. Every rect
 * grows from columnLeft, which widens with the left ghost, so the geometry, the fixed size and the
 * painting move together while a drag hovers. A press becomes either a tap, which switches or
 * selects through the controller, or, once it has moved far enough on the picture, a ChainDrag;
 * ChainDrag then calls the drop-target methods, which pick a zone, animate it through hover and
 * hand the edit to the controller.
 */
#include "pages/main_window/effect_chain/EffectItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>

#include "common/EventBus/ZrEvents.h"
#include "common/style/ui/TextStyle.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/effect_chain/ChainMenuEntry.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "pages/main_window/preset_list/PresetListLook.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/common/ui/TextLines.h"
#include "widgets/contextmenu/ui/context_menu.h"

namespace {

// The picture sits below the switch row with one gap: 24 + 10 = 34 px from the top.
constexpr int kPictureTop = EffectItem::kSwitchSize + EffectItem::kGap;
// The name starts under the picture with another gap: 34 + 54 + 10 = 98 px.
constexpr int kNameTop = kPictureTop + EffectItem::kPictureSize.height() + EffectItem::kGap;
constexpr double kNameTextSize = 12;

// Made anew on each call so it follows the instance's current language and text size; nameRect,
// nameLines and paintEvent all measure with this same font.
QFont nameFont(zr::Instance& instance) { return ZrTextStyle{QColor::fromRgba(EffectItem::kNameColour), kNameTextSize}.font(instance); }

}  // namespace

EffectItem::EffectItem(zr::Instance& instance, std::shared_ptr<Effect> effect, EffectController& controller,
                       bool selected, QWidget* parent)
    : QWidget(parent),
      instance_(instance),
      effect_(std::move(effect)),
      controller_(controller),
      selected_(selected),
      leftGhost_(instance.clock(), instance.timers(), kAnimationMs),
      rightGhost_(instance.clock(), instance.timers(), kAnimationMs),
      hint_(instance.clock(), instance.timers(), kAnimationMs) {
  setObjectName(QStringLiteral("EffectItem"));
  const QString key = effectTypeKey(effect_->type);
  // Both pictures depend on the on/off state as well as the type, and no method of this view
  // reloads them after construction.
  picture_ = zr::assetPixmap(instance.assets(), effect_assets::modulePicture(key, effect_->isOn), kPictureSize);
  switchPicture_ = zr::assetPixmap(instance.assets(), effect_assets::switchButton(key, effect_->isOn),
                                   QSize(kSwitchSize, kSwitchSize));
  // Every animation frame changes a ghost width or the hint shift, so each frame resizes and
  // repaints the view.
  for (zr::Animation* animation : {&leftGhost_, &rightGhost_, &hint_}) {
    subscriptions_.push_back(animation->onFrame([this](double) { relayout(); }));
  }
  // A notice carrying a user IR or clone list or rename command may change the name this module
  // shows.
  subscriptions_.push_back(instance.eventBus().on<ZrMessageNoticeEvent>(
      [this](const ZrMessageNoticeEvent& notice) { refreshUserName(notice.cmd); }));
  // The name's two lines are as high as the font of the window's language
  // and text size makes them.
  for (zr::Subscription& subscription : followTextSettings(instance, [this] { relayout(); })) {
    subscriptions_.push_back(std::move(subscription));
  }
  // ghost_ is still null here, so both ghost widths are 0 and the width is the bare column, 96 px
  // (76 + 2 × 10).
  relayout();
}

EffectItem::~EffectItem() = default;

void EffectItem::refreshUserName(int64_t cmd) {
  using C = ZrModelPresetControl;
  // category stays -1 unless the command belongs to this module's own type; IR commands leave a
  // CLONE module alone and the reverse.
  int category = -1;
  if (effect_->type == QLatin1String("IR") && (cmd == C::kUserIRListAddress || cmd == C::kUserIRRenameAddress)) {
    category = ZrModelManagerCenter::kUserIRCategory;
  }
  if (effect_->type == QLatin1String("CLONE") &&
      (cmd == C::kUserCloneListAddress || cmd == C::kUserCloneRenameAddress)) {
    category = ZrModelManagerCenter::kUserCloneCategory;
  }
  // A module without an algorithm id has nothing to look up in the catalogue.
  if (category < 0 || !effect_->algId) return;
  // A model the catalogue does not have keeps the name shown.
  const auto algorithm = instance_.singletons().get<ZrModelManagerCenter>().getAlgorithm(category, *effect_->algId);
  if (!algorithm) return;
  // The name is written into the Effect object that the controller's list also points to, not into
  // a copy held by the view.
  effect_->name = algorithm->name;
  update();
}

// ---- geometry ------------------------------------------------------------------------------

double EffectItem::ghostWidth(const zr::Animation& animation) const {
  // Without a payload picture there is no ghost box, whatever the animation's value.
  if (ghost_.isNull()) return 0;
  // The box is the payload width plus padding on both sides, scaled by progress: a 76 px ghost at
  // value 0.5 gives 0.5 × (76 + 20) = 48 px.
  return animation.value() * (ghost_.deviceIndependentSize().width() + 2 * kGhostPadding);
}

// Everything in the column shifts right by the left ghost's box, so the module slides over as that
// ghost opens.
int EffectItem::columnLeft() const { return qRound(ghostWidth(leftGhost_)); }

int EffectItem::columnWidth() const { return kPictureSize.width() + 2 * kColumnPadding; }

QRect EffectItem::switchRect() const {
  // Centred over the column: (96 - 24) / 2 = 36 px in from columnLeft.
  return QRect(columnLeft() + (columnWidth() - kSwitchSize) / 2, 0, kSwitchSize, kSwitchSize);
}

QRect EffectItem::pictureRect() const { return QRect(QPoint(columnLeft() + kColumnPadding, kPictureTop), kPictureSize); }

QRect EffectItem::nameRect() const {
  const QFontMetrics metrics(nameFont(instance_));
  // The 80 px name box is centred in the 96 px column, 8 px in, and is always tall enough for
  // kNameLines lines, even if the name needs one.
  return QRect(columnLeft() + (columnWidth() - kNameMaxWidth) / 2, kNameTop, kNameMaxWidth,
               kNameLines * metrics.lineSpacing());
}

QStringList EffectItem::nameLines() const {
  // Wraps the name into at most kNameLines lines no wider than kNameMaxWidth; paintEvent draws
  // exactly this list.
  return text_lines::lines(effect_->name, nameFont(instance_), kNameMaxWidth, kNameLines);
}

// Mapped to global coordinates at every call, so a moved or resized window is taken into account;
// dropZone compares it with the dragged picture's left edge.
double EffectItem::moduleLeft() const { return mapToGlobal(QPointF(columnLeft(), 0)).x(); }

// At full hint the picture rises 0.2 × 54 = 10.8 px.
double EffectItem::hintShift() const { return hint_.value() * kHintShare * kPictureSize.height(); }

QSizeF EffectItem::ghostSize(EffectOnWillAccptState side) const {
  const zr::Animation& animation = side == EffectOnWillAccptState::left ? leftGhost_ : rightGhost_;
  // middle selects rightGhost_ above but returns an empty size here before that animation is read.
  if (side == EffectOnWillAccptState::middle || ghost_.isNull()) return {};
  // The ghost picture itself scales with progress; its box from ghostWidth also counts the
  // padding.
  return ghost_.deviceIndependentSize() * animation.value();
}

QSize EffectItem::sizeHint() const {
  // Left ghost box, column and right ghost box side by side: 48 + 96 + 0 = 144 px mid-way through
  // a left ghost.
  const int width = columnLeft() + columnWidth() + qRound(ghostWidth(rightGhost_));
  // QRect::bottom is top + height - 1, hence the +1.
  return QSize(width, nameRect().bottom() + 1);
}

void EffectItem::relayout() {
  // The fixed size follows sizeHint at every step, so the row's layout reflows around the growing
  // and shrinking ghosts.
  setFixedSize(sizeHint());
  update();
}

// ---- painting -------------------------------------------------------------------------------

void EffectItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The selection fill covers only the column, not the ghost boxes beside it.
  if (selected_) painter.fillRect(QRect(columnLeft(), 0, columnWidth(), height()), QColor::fromRgba(kSelectedFill));
  painter.drawPixmap(switchRect(), switchPicture_);

  const ChainDrag* drag = ChainDrag::active();
  // While this very module is the one being dragged, its picture is drawn faint in place.
  const bool leftBehind = drag && drag->data().effect == effect_;
  // save and restore keep the faint opacity off the ghosts and the name.
  painter.save();
  if (leftBehind) painter.setOpacity(kLeftBehindOpacity);
  // A QRectF target lets a fractional hint shift move the picture smoothly; the shift is upward.
  painter.drawPixmap(QRectF(pictureRect()).translated(0, -hintShift()), picture_, QRectF(picture_.rect()));
  painter.restore();

  // Ghosts grow from their centre, clipped to their box.
  painter.save();
  painter.setOpacity(kGhostOpacity);
  // Both ghosts centre on the picture's vertical middle: 34 + 27 = 61.
  const double centreY = kPictureTop + kPictureSize.height() / 2.0;
  const QSizeF leftSize = ghostSize(EffectOnWillAccptState::left);
  const QSizeF rightSize = ghostSize(EffectOnWillAccptState::right);
  if (!leftSize.isEmpty()) {
    const double boxWidth = ghostWidth(leftGhost_);
    // The left box starts at x = 0, so the ghost is centred inside [0, boxWidth).
    painter.drawPixmap(QRectF(QPointF((boxWidth - leftSize.width()) / 2, centreY - leftSize.height() / 2), leftSize),
                       ghost_, QRectF(ghost_.rect()));
  }
  if (!rightSize.isEmpty()) {
    // The right box starts where the column ends.
    const double boxLeft = columnLeft() + columnWidth();
    const double boxWidth = ghostWidth(rightGhost_);
    painter.drawPixmap(
        QRectF(QPointF(boxLeft + (boxWidth - rightSize.width()) / 2, centreY - rightSize.height() / 2), rightSize),
        ghost_, QRectF(ghost_.rect()));
  }
  painter.restore();

  // The name: at most two lines, broken between words.
  const QFont font = nameFont(instance_);
  const QFontMetrics metrics(font);
  const QRect name = nameRect();
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(kNameColour));
  // Lines stack one lineSpacing apart from the top of nameRect, each centred horizontally.
  int y = name.top();
  for (const QString& line : nameLines()) {
    painter.drawText(QRect(name.left(), y, name.width(), metrics.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, line);
    y += metrics.lineSpacing();
  }
}

// ---- pointer ----------------------------------------------------------------------------------

void EffectItem::mousePressEvent(QMouseEvent* event) {
  // A right press never starts a tap or a drag.
  if (event->button() == Qt::RightButton) {
    // A mouse only: a right press of a pen or a touch opens nothing.
    if (event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::Mouse) {
      showOpMenu(event->globalPosition().toPoint());
    }
    // Accepted even when no menu opens, so the press does not pass on to the parent.
    event->accept();
    return;
  }
  // If TapGesture does not take the press, no drag state is recorded either.
  if (!tap_.press(*event)) return;
  pressPos_ = event->position();
  // Only a press on the picture may become a drag; a press on the switch or the name can only be a
  // tap.
  mayDrag_ = pictureRect().contains(event->position().toPoint());
}

void EffectItem::mouseMoveEvent(QMouseEvent* event) {
  if (!tap_.isPressed() || !mayDrag_) return;
  // Moves shorter than Qt's start-drag distance, measured as a Manhattan length, keep the press a
  // possible tap.
  if ((event->position() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  mayDrag_ = false;
  // Both are reset so the later release is not taken as a tap and no second drag starts.
  tap_ = TapGesture();
  startDrag(event->globalPosition());
}

void EffectItem::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared first so even a release that is not a tap ends the chance of a drag.
  mayDrag_ = false;
  if (!tap_.release(*event, rect())) return;
  // A tap on the switch toggles the module; a tap anywhere else selects it by its index.
  if (switchRect().contains(event->position().toPoint())) {
    controller_.switchEffect(effect_);
    return;
  }
  controller_.setCurrentIndex(effect_->index);
}

void EffectItem::startDrag(QPointF global) {
  EffectDragingData data;
  // The payload picture is a grab of this whole view; it becomes ghost_ on each item the drag
  // hovers.
  data.widget = grab();
  data.effect = effect_;
  data.isMove = true;
  // The press point's offset within the picture keeps the drag feedback under the cursor at the
  // same spot.
  const QPointF grabOffset = pressPos_ - QPointF(pictureRect().topLeft());
  zr::Instance* instance = &instance_;
  // The finish callback captures the instance, not this view, and looks the controller up again,
  // because a drop rebuilds the chain and this view may be gone; it does nothing if no
  // EffectController is built.
  ChainDrag::start(this, std::move(data), picture_, grabOffset, global, [instance] {
    if (instance->controllers().isBuilt<EffectController>()) instance->controllers().find<EffectController>().setDrag(false);
  });
  // The controller's drag flag goes up here and comes down only in the finish callback above.
  controller_.setDrag(true);
}

void EffectItem::showOpMenu(QPoint global) {
  QPointer<EffectItem> self = this;
  // The menu builder captures the controller, effect and instance directly, not this view, so its
  // entries can still act after the view is replaced.
  EffectController* controller = &controller_;
  const std::shared_ptr<Effect> effect = effect_;
  zr::Instance* instance = &instance_;
  menu_ = showContextMenu(
      instance_, global,
      [instance, controller, effect] {
        // Read when the menu is built, so Paste is enabled only if something was copied at that
        // moment.
        const bool copied = controller->copiedEffect != nullptr;
        QList<QWidget*> entries;
        entries << new ChainMenuEntry(*instance, QStringLiteral("Copy"), QString::fromLatin1(kCopyIcon), kMenuText,
                                      [controller, effect] { controller->copyEffect(effect); });
        std::function<void()> paste;
        // Paste covers this module's slot with the copied module; with nothing copied the entry
        // has no action.
        if (copied) paste = [controller, effect] { controller->pasteCoverEffect(effect->index); };
        entries << new ChainMenuEntry(*instance, QStringLiteral("Paste"), QString::fromLatin1(kPasteIcon),
                                      copied ? kMenuText : kMenuGreyed, paste);
        entries << new ChainMenuEntry(*instance, QStringLiteral("Delete"), QString::fromLatin1(kDeleteIcon),
                                      kMenuDelete, [controller, effect] { controller->removeEffect(effect); });
        return entries;
      },
      kMenuWidth);
}

// ---- dropping -----------------------------------------------------------------------------------

bool EffectItem::acceptsDrag(const EffectDragingData& data) const { return data.effect && data.effect != effect_; }

void EffectItem::hover(EffectOnWillAccptState zone) {
  // acceptState_ keeps the last zone after the drag leaves, so dragLeave can reverse that same
  // zone.
  acceptState_ = zone;
  // An animation is started forward or back only if it is not already moving or resting that way,
  // so repeated moves never restart it.
  auto drive = [](zr::Animation& animation, bool show) {
    if (show) {
      if (animation.status() != zr::Animation::Status::forward && animation.status() != zr::Animation::Status::completed)
        animation.forward();
    } else if (animation.status() != zr::Animation::Status::reverse &&
               animation.status() != zr::Animation::Status::dismissed) {
      animation.reverse();
    }
  };
  // While hovering, at most one animation runs forward, the one matching the zone; when hovering_
  // is false all three reverse.
  drive(leftGhost_, hovering_ && zone == EffectOnWillAccptState::left);
  drive(rightGhost_, hovering_ && zone == EffectOnWillAccptState::right);
  drive(hint_, hovering_ && zone == EffectOnWillAccptState::middle);
  relayout();
}

void EffectItem::dragMove(const EffectDragingData& data, const QRectF& picture) {
  hovering_ = true;
  // The payload picture is taken at every move, before hover sizes the ghosts from it.
  ghost_ = data.widget;
  // The zone comes from the dragged picture's left edge against this module's current global left.
  hover(dropZone(picture.left(), moduleLeft()));
}

void EffectItem::dragLeave() {
  hovering_ = false;
  // With hovering_ false, hover reverses whatever the last zone showed.
  hover(acceptState_);
}

void EffectItem::dragDrop(const EffectDragingData& data, const QRectF& picture) {
  const EffectOnWillAccptState zone = dropZone(picture.left(), moduleLeft());
  hovering_ = false;
  // The ghosts and hint start closing before the controller is called.
  hover(zone);
  // The controller rebuilds the chain: nothing of this view is used after.
  EffectController& controller = controller_;
  // The controller and index are copied into locals before any controller call, as the rebuild
  // that follows may delete this view.
  const int index = effect_->index;
  if (data.isNew) {
    // A new module replaces this one in the middle zone, goes before it on the left, and after it
    // on the right (index 3 gives 4).
    if (zone == EffectOnWillAccptState::middle) controller.coverEffect(data.effect, index);
    if (zone == EffectOnWillAccptState::left) controller.insertEffect(data.effect, index);
    if (zone == EffectOnWillAccptState::right) controller.insertEffect(data.effect, index + 1);
  } else if (data.isMove) {
    // A moved module goes to this module's index, whatever the zone.
    controller.moveTo(data.effect->index, index);
  }
}

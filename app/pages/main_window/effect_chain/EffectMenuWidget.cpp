/*
 * Builds the module bar: one EffectMenuButton for each entry of effectTypeNames, with equal
 * stretches between them. Each button paints its bar picture and uses a TapGesture to tell two
 * gestures apart. A tap appends a new effect of its type through the controller. A drag past Qt's
 * start distance makes a new effect and hands it to ChainDrag as a new-module payload, which drop
 * targets insert or use to cover a module.
 */
#include "pages/main_window/effect_chain/EffectMenuWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "pages/main_window/effect_chain/ChainDrag.h"
#include "pages/main_window/effect_chain/Effect.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"

namespace {

// The bar buttons' pictures are drawn this wide for their 34 px height.
constexpr int kButtonWidth = 56;

}  // namespace

EffectMenuButton::EffectMenuButton(zr::Instance& instance, EffectController& controller, int typeId, QWidget* parent)
    : QWidget(parent), instance_(instance), controller_(controller), typeId_(typeId) {
  const QString type = effectTypeName(typeId);
  setObjectName(type);
  picture_ = zr::assetPixmap(instance.assets(), effect_assets::barButton(effectTypeKey(type)),
                             QSize(kButtonWidth, kHeight));
  // Falls back to 56 × 34 when the asset does not load, so the bar keeps the button's slot.
  setFixedSize(picture_.isNull() ? QSize(kButtonWidth, kHeight) : picture_.deviceIndependentSize().toSize());
}

void EffectMenuButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), picture_);
}

void EffectMenuButton::mousePressEvent(QMouseEvent* event) {
  if (tap_.press(*event)) pressPos_ = event->position();
}

void EffectMenuButton::mouseMoveEvent(QMouseEvent* event) {
  if (!tap_.isPressed()) return;
  // Below Qt's drag distance the press may still be a tap.
  if ((event->position() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  // Reset so the later release is not also taken as a tap, which would append a second module.
  tap_ = TapGesture();
  const QString type = effectTypeName(typeId_);
  const QPixmap feedback = zr::assetPixmap(instance_.assets(), effect_assets::modulePicture(effectTypeKey(type), true),
                                           kDragPicture);
  EffectDragingData data;
  data.widget = feedback;
  // The drag's effect is made with the type id as well; the tap path below passes only the type
  // name.
  data.effect = controller_.newEffect(type, typeId_);
  data.isNew = true;
  // The feedback keeps the grab point's place within the button.
  ChainDrag::start(this, std::move(data), feedback, pressPos_, event->globalPosition());
}

void EffectMenuButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!tap_.release(*event, rect())) return;
  controller_.addEffect(controller_.newEffect(effectTypeName(typeId_)));
}

EffectMenuWidget::EffectMenuWidget(zr::Instance& instance, EffectController& controller, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("EffectMenuWidget"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int id = 0; id < static_cast<int>(effectTypeNames().size()); ++id) {
    // Stretch goes only between buttons, so the first and last sit at the edges of the bar.
    if (id > 0) row->addStretch(1);
    auto* button = new EffectMenuButton(instance, controller, id, this);
    buttons_.push_back(button);
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
}

#include "widgets/common/dialog_helper/ui/BusyCover.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "runtime/Instance.h"
#include "runtime/ui/Route.h"
#include "widgets/common/dialog_helper/ui/FadingCircleSpinner.h"
#include "widgets/common/dialog_helper/ui/LoadingDialog.h"

namespace {

// The box keeps the text readable over whatever bright control lies under
// the dimming.
const QColor kBoxColour(0xE6171717u);
constexpr qreal kBoxRadius = 8;
constexpr int kBoxMarginX = 40;
constexpr int kBoxMarginY = 28;
// At the height of a refusal the box's edge is drawn this wide in the
// spinner's colour, over a fill tinted this far towards it.
constexpr qreal kPulseEdge = 3;
constexpr double kPulseTint = 0.35;

QColor mixed(QColor from, QColor to, double share) {
  const auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()),
                mix(from.alpha(), to.alpha()));
}

}  // namespace

BusyCover::BusyCover(zr::Instance& instance, const QString& text, QWidget* parent)
    : QWidget(parent), pulse_(instance.clock(), instance.timers(), kPulseMs, QEasingCurve(QEasingCurve::InQuad)) {
  // The wait cursor says what the refusals say: nothing is taken here now.
  setCursor(Qt::WaitCursor);
  box_ = new QWidget(this);
  // Every press lands on the cover itself, the box included.
  box_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(box_);
  column->setContentsMargins(kBoxMarginX, kBoxMarginY, kBoxMarginX, kBoxMarginY);
  column->setSpacing(0);
  text_ = LoadingDialog::addSpinnerAndText(instance, text, *column);
  auto* centre = new QVBoxLayout(this);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->addWidget(box_, 0, Qt::AlignCenter);
  frames_ = pulse_.onFrame([this](double) { update(); });
}

QString BusyCover::text() const { return text_->text(); }

double BusyCover::pulse() const {
  return pulse_.status() == zr::Animation::Status::forward ? 1.0 - pulse_.value() : 0.0;
}

void BusyCover::refuse() {
  pulse_.reset();
  pulse_.forward();
  update();
}

bool BusyCover::event(QEvent* event) {
  // The route holds the keyboard, and a key it leaves would go on to the
  // window: its keys are watched, Tab's too, before the route moves the
  // focus along the chain to a widget under the cover.
  if (event->type() == QEvent::ParentChange) {
    if (auto* route = qobject_cast<zr::Route*>(parentWidget())) route->installEventFilter(this);
  }
  return QWidget::event(event);
}

bool BusyCover::eventFilter(QObject* watched, QEvent* event) {
  if (watched != parentWidget()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // A key the window has a shortcut for comes as a key press too.
      event->accept();
      return true;
    case QEvent::KeyPress:
      event->accept();
      refuse();
      return true;
    case QEvent::KeyRelease:
      event->accept();
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void BusyCover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double strength = pulse();
  const QColor signColour = QColor::fromRgba(FadingCircleSpinner::kLoadingColour);
  const qreal inset = kPulseEdge / 2;
  const QRectF box = QRectF(box_->geometry()).adjusted(inset, inset, -inset, -inset);
  painter.setBrush(mixed(kBoxColour, signColour, kPulseTint * strength));
  if (strength > 0) {
    QColor edge = signColour;
    edge.setAlphaF(static_cast<float>(strength));
    painter.setPen(QPen(edge, kPulseEdge));
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);
}

void BusyCover::mousePressEvent(QMouseEvent* event) {
  event->accept();
  refuse();
}

void BusyCover::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  refuse();
}

void BusyCover::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void BusyCover::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void BusyCover::wheelEvent(QWheelEvent* event) {
  event->accept();
  refuse();
}

void BusyCover::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

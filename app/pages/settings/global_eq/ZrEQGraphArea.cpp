#include "pages/settings/global_eq/ZrEQGraphArea.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

#include "model/ZrGlobalEQModel.h"
#include "pages/settings/global_eq/ZrEQLineView.h"
#include "runtime/Instance.h"
#include "runtime/ui/AssetPixmap.h"
#include "widgets/globalEQPainter/GlobalEQHandles.h"
#include "widgets/globalEQPainter/GlobalEQModelFilters.h"
#include "widgets/ui/draggableButton.h"

namespace {

int roundedUp(double v) { return static_cast<int>(std::ceil(v)); }

// A strip centred in its row. Widgets have whole-pixel sizes: the strip is
// rounded up, and setGlobalEQValue holds an offset to the exact strip.
QWidget* makeStrip(QWidget* parent, double height) {
  auto* strip = new QWidget(parent);
  const double top = (ZrEQGraphArea::kStripRowHeight - height) / 2;
  strip->setGeometry(static_cast<int>(ZrEQGraphArea::kStripLeft), static_cast<int>(std::lround(top)),
                     roundedUp(kEqStripWidth), roundedUp(height));
  return strip;
}

}  // namespace

ZrEQGraphArea::ZrEQGraphArea(zr::Instance& instance, ModelSource model, QWidget* parent)
    : QWidget(parent), instance_(instance), model_(std::move(model)) {
  setFixedSize(roundedUp(kWidth), roundedUp(kHeight));
  lineView_ = new ZrEQLineView(
      instance_, [this]() -> const ZrGlobalEQModel& { return model_(); }, this);
  lineView_->move(0, static_cast<int>(kLineViewTop));
  cutStrip_ = makeStrip(this, kEqCutStripHeight);
  bandStrip_ = makeStrip(this, kEqBandStripHeight);

  const QSize handleSize(static_cast<int>(kEqHandleSize), static_cast<int>(kEqHandleSize));
  for (int index = 0; index < kEqFilterCount; ++index) {
    auto* picture = new QLabel;
    picture->setFixedSize(handleSize);
    picture->setPixmap(zr::assetPixmap(instance_.assets(), QString::fromLatin1(kHandleAssets[index]), handleSize));
    const auto onMove = [this](int i, QPointF offset) { setGlobalEQValue(i, offset, false); };
    const auto onEnd = [this](int i, QPointF offset) { setGlobalEQValue(i, offset, true); };
    handles_[index] = new DragMoveBox(picture, positions_[index], index, onMove, onEnd, &strip(index));
  }
  setDevicePresent(false);
  refresh();
}

ZrEQGraphArea::~ZrEQGraphArea() {
  // The handles follow positions_, which go before QWidget deletes children.
  delete cutStrip_;
  delete bandStrip_;
}

QWidget& ZrEQGraphArea::strip(int index) const { return isEqCut(index) ? *cutStrip_ : *bandStrip_; }

void ZrEQGraphArea::setDevicePresent(bool present) {
  devicePresent_ = present;
  // The pointer passes through an inert strip and its handles (a disabled
  // one would grey its pictures).
  cutStrip_->setAttribute(Qt::WA_TransparentForMouseEvents, !present);
  bandStrip_->setAttribute(Qt::WA_TransparentForMouseEvents, !present);
}

void ZrEQGraphArea::refresh() {
  const GlobalEQFilters filters = eqFiltersOf(model_());
  for (int index = 0; index < kEqFilterCount; ++index) {
    const EqFilterValues& values = filters.filter[index];
    positions_[index].set(eqHandlePosition(index, values));
    handles_[index]->setVisible(values.isOn());
  }
  letPointerThroughStrips();
  lineView_->update();
}

void ZrEQGraphArea::letPointerThroughStrips() {
  // The band strip lies over the cut strip, and both over the graph: each
  // takes the pointer only on its handles, so that a cut handle under the
  // band strip can still be grabbed.
  for (QWidget* strip : {cutStrip_, bandStrip_}) {
    QRegion handles;
    for (DragMoveBox* handle : handles_)
      if (handle->parentWidget() == strip && handle->isVisibleTo(strip)) handles += handle->geometry();
    // An empty mask would be no mask at all.
    strip->setVisible(!handles.isEmpty());
    if (!handles.isEmpty()) strip->setMask(handles);
  }
}

void ZrEQGraphArea::setGlobalEQValue(int index, QPointF offset, bool send) {
  if (!devicePresent_ || index < 0 || index >= kEqFilterCount) return;
  const QPointF most = eqHandleMaxOffset(index);
  const QPointF held(std::clamp(offset.x(), 0.0, most.x()), std::clamp(offset.y(), 0.0, most.y()));
  ZrGlobalEQModel& model = model_();
  for (const EqParameterWrite& write : ::setGlobalEQValue(index, held)) {
    model.setEQValue(instance_, write.index, write.value, send);
  }
  refresh();
  if (onModelEdited_) onModelEdited_();
}

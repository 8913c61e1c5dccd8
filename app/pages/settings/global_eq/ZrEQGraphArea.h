#pragma once
// The upper half of the Global EQ page: the graph picture (ZrEQLineView) and
// one drag handle per filter that is on. The low cut's and the high cut's
// handles slide along a 20-high cut strip (frequency only); the four bands'
// move in a band strip (frequency across, gain up and down).
//
// The area keeps no EQ values of its own: every refresh reads the model the
// page holds at that moment (the page's host replaces it when the device
// reports), places each handle from it and repaints the curve. A handle is
// shown only while its filter's switch is exactly 1.0. The widgets live as
// long as the area, so a refresh during a drag keeps the handle's grab.
//
// A drag goes through setGlobalEQValue: each move stores the new values in
// the model without sending; the end stores and sends them (unrounded), one
// write for a cut, frequency then gain for a band. Values from the device
// are only shown, never written back: a filter the curve cannot compute
// adds 0 dB, and a handle is placed from its clamped frequency.
//
// Until the page says the window has a device, the handles are inert: an
// edit then would be stored and shown but never reach the device.
//
// Threads: GUI thread only.

#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>

#include "runtime/Observable.h"
#include "widgets/globalEQPainter/GlobalEQFilters.h"

class DragMoveBox;
class ZrEQLineView;
class ZrGlobalEQModel;

namespace zr {
class Instance;
}

class ZrEQGraphArea final : public QWidget {
 public:
  using ModelSource = std::function<ZrGlobalEQModel&()>;

  // The area's size on the page (the widget is that, rounded up).
  static constexpr double kWidth = 673.2;
  static constexpr double kHeight = 288.6;
  // The graph picture lies this far below the area's top.
  static constexpr double kLineViewTop = 3;
  // Both strips start this far right of the area's left edge, and each is
  // centred in a row this high.
  static constexpr double kStripLeft = 34;
  static constexpr double kStripRowHeight = 272;

  static constexpr std::array<const char*, kEqFilterCount> kHandleAssets{
      "assets/image/global/settings_eq_btn_low_nor.png", "assets/image/global/settings_eq_btn_1_nor.png",
      "assets/image/global/settings_eq_btn_2_nor.png",   "assets/image/global/settings_eq_btn_3_nor.png",
      "assets/image/global/settings_eq_btn_4_nor.png",   "assets/image/global/settings_eq_btn_1_nor-1.png"};

  // `model` gives the model the page holds now; it is called on every
  // refresh and paint.
  ZrEQGraphArea(zr::Instance& instance, ModelSource model, QWidget* parent = nullptr);
  ~ZrEQGraphArea() override;

  // Whether the window has a device to send to; false at first.
  void setDevicePresent(bool present);
  bool devicePresent() const { return devicePresent_; }

  // Places the handles from the model and repaints the curve.
  void refresh();

  // Called after a handle stored new values in the model (every move and
  // the end), once the area has refreshed: the page refreshes the rest.
  void setOnModelEdited(std::function<void()> onModelEdited) { onModelEdited_ = std::move(onModelEdited); }

  // Takes the values a handle at `offset` (its top left corner in its strip)
  // stands for into the model, sending them with `send`, and refreshes. The
  // offset is first held to the strip. Nothing while inert.
  void setGlobalEQValue(int index, QPointF offset, bool send = true);

  // For the page's tests and benchmarks.
  DragMoveBox& handle(int index) const { return *handles_[index]; }
  QWidget& strip(int index) const;
  ZrEQLineView& lineView() const { return *lineView_; }
  QPointF handlePosition(int index) const { return positions_[index].value(); }

 private:
  void letPointerThroughStrips();

  zr::Instance& instance_;
  ModelSource model_;
  bool devicePresent_ = false;
  std::function<void()> onModelEdited_;
  // Before the widgets that follow them.
  std::array<zr::Observable<QPointF>, kEqFilterCount> positions_;
  ZrEQLineView* lineView_ = nullptr;
  QWidget* cutStrip_ = nullptr;
  QWidget* bandStrip_ = nullptr;
  std::array<DragMoveBox*, kEqFilterCount> handles_{};
};

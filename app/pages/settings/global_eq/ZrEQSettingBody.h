#pragma once
// The Global EQ window's page: the EQ switch and volume on top, the graph
// with its drag handles (ZrEQGraphArea), and the table of the six filters'
// frequency, Q and gain sliders. Every edit is stored in the model and sent
// at once through the window's device; what the device makes of it comes
// back as a model relayed by the main window, which the host swaps in.
//
// The page keeps no EQ values of its own: refresh() sets the existing
// controls from the model the host holds at that moment (never re-creating
// them, so a dragged handle keeps its grab and a typed field its focus).
// The filter switches come from the device only: a filter that is off shows
// its values in grey, takes no change and has no handle.
//
// Until the window has a device every control is inert: an edit then would
// be stored and shown but never reach the device.
//
// Threads: GUI thread of the window's instance only.

#include <QRgb>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "runtime/Subscription.h"
#include "widgets/globalEQPainter/GlobalEQFilters.h"

class EQSliderWidget;
class QLabel;
class QScrollArea;
class ZrEQGraphArea;
class ZrGlobalEQModel;

namespace zr {
class Instance;
}

class ZrEQSettingBody final : public QWidget {
  Q_OBJECT

 public:
  using ModelSource = std::function<ZrGlobalEQModel&()>;

  // The size the host creates the page with.
  static constexpr double kWidth = 680;
  static constexpr double kHeight = 640;
  static constexpr int kVolumeIndex = 30;
  // The line colour of each filter's sliders, in filter order.
  static constexpr std::array<QRgb, kEqFilterCount> kFilterColours{0xFFD63F3F, 0xFFA6D63E, 0xFF3ED657,
                                                                    0xFF3ED6C9, 0xFF3E57D6, 0xFFD23DD2};
  // The rows of the table.
  enum Control : int { kFrequency = 0, kQ = 1, kGain = 2 };

  // `eqModel` gives the model the host holds now; it is asked at every
  // refresh and edit.
  ZrEQSettingBody(zr::Instance& instance, double width, double height, ModelSource eqModel,
                  QWidget* parent = nullptr);
  ~ZrEQSettingBody() override;

  // Whether the window has a device to send to; false at first.
  void setDevicePresent(bool present);
  bool devicePresent() const { return devicePresent_; }

  // Shows the model the host holds now in every control, the curve and the
  // handles.
  void refresh();

  // For tests, the gallery and benchmarks. The cuts have no Q and gain
  // slider (null).
  ZrEQGraphArea& graph() const { return *graph_; }
  EQSliderWidget& volume() const { return *volume_; }
  QWidget& eqSwitch() const { return *switch_; }
  EQSliderWidget* slider(int filter, Control control) const;
  QScrollArea& scrollArea() const { return *scroll_; }

 private:
  QWidget* topRow();
  QWidget* table();
  QWidget* column(int filter);
  EQSliderWidget* tableSlider(int filter, Control control, QWidget* parent);
  // A slider of the table reported `value`.
  void edited(int filter, Control control, double value);
  void refreshControls();
  void retranslate();

  zr::Instance& instance_;
  ModelSource model_;
  bool devicePresent_ = false;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* top_ = nullptr;
  QWidget* table_ = nullptr;
  QWidget* switch_ = nullptr;
  EQSliderWidget* volume_ = nullptr;
  ZrEQGraphArea* graph_ = nullptr;
  std::array<std::array<EQSliderWidget*, 3>, kEqFilterCount> sliders_{};
  std::vector<std::pair<QLabel*, const char16_t*>> texts_;
  std::vector<zr::Subscription> subscriptions_;
};

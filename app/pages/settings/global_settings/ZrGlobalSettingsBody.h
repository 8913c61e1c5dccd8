#pragma once
// The Global Settings window's page: five boxes of rows ("Input / Output",
// "USB Audio", "Function", "EXP 2/Footswitch", "MIDI") showing the window's
// global settings snapshot. Every change is sent at once as one setting
// write {type, value} through the window's own device; what the rows show
// follows the next snapshot, which the page takes in place (the scroll
// position stays). Until the window has a device the rows are inert and
// greyed: a change could not be sent.
//
// Device values used as list positions are read defensively: a missing
// list element reads 0 and a position outside a list shows its first entry.
//
// Threads: GUI thread of the window's instance only.

#include <QWidget>

#include <vector>

#include "model/ZrGlobalModel.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
}
class QScrollArea;
class QVBoxLayout;
class ZrGlobalSettingWindow;

class ZrGlobalSettingsBody final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBoxGap = 15;
  static constexpr int kTopSpacer = 16;
  static constexpr int kRowGap = 10;
  // Between a box's frame and its rows on the left and right.
  static constexpr int kBoxPadding = 10;
  static constexpr int kInputOutputHeight = 165;
  static constexpr int kUsbAudioHeight = 160;
  static constexpr int kFunctionHeight = 210;
  static constexpr int kExpHeight = 95;
  static constexpr int kMidiHeight = 176;

  // Type codes of the rows' writes (high byte the setting, low byte the
  // element).
  enum Type : int {
    kInputMode = 0x2200,
    kInputLevel = 0x2100,
    kNoCabLeft = 0x2300,
    kNoCabRight = 0x2301,
    kAuxLevel = 0x2400,
    kRecLevel = 0x3100,
    kRecModeLeft = 0x3400,
    kRecModeRight = 0x3401,
    kAuxToUsb = 0x3300,
    kMonitorLevel = 0x3200,
    kWorkingMode = 0x5200,
    kBankSelStomp = 0x5100,
    kBankSelPreset = 0x5101,
    kAutoCabMatch = 0x0500,
    kGlobalTempoSwitch = 0x2500,
    kGlobalTempo = 0x2600,
    kExp2Mode = 0x4101,
    kExtFs1Tap = 0x4200,
    kExtFs2Tap = 0x4202,
    kMidiInSource = 0x6200,
    kInputChTrs = 0x6100,
    kInputChUsb = 0x6101,
    kOutputChTrs = 0x6102,
    kOutputChUsb = 0x6103,
    kClockSource = 0x6300,
    kClockOut = 0x6400,
  };

  explicit ZrGlobalSettingsBody(ZrGlobalSettingWindow& window, QWidget* parent = nullptr);

  // The option lists, as translation keys.
  static const QStringList& inputModes();
  static const QStringList& recordModes();
  static const QStringList& workingModes();
  static const QStringList& bankSelectModes();
  static const QStringList& exp2Modes();
  static const QStringList& midiInputSources();
  static QStringList footswitchFunctions();
  static const QStringList& midiInputChannels();
  static const QStringList& midiOutputChannels();
  static const QStringList& clockSources();

  // What a slider's value is sent as: the nearest integer, halves away
  // from zero.
  static int deviceValueOfSlider(double value);

  // The snapshot the rows show.
  const GlobalDataStruct& globalData() const { return data_; }
  QScrollArea& scrollArea() const { return *scroll_; }
  // The rows' holder (disabled while the window has no device).
  QWidget& content() const { return *content_; }

 private:
  void rebuild();
  void send(int type, int value);
  QWidget* box(const QString& title, int height, const std::vector<std::vector<QWidget*>>& lines,
               bool spaced = true);

  ZrGlobalSettingWindow& window_;
  zr::Instance& instance_;
  GlobalDataStruct data_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* boxes_ = nullptr;
  std::vector<zr::Subscription> subscriptions_;
};

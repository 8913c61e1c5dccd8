/*
 * Shows the global device settings as bordered boxes in a scroll area. The boxes are rebuilt from
 * a copy of the window's data (data_) on each refresh, each device change and each locale change.
 * Each row's callback sends one value through send(), keyed by its type constant, and never writes
 * to data_. A change therefore shows here only after modelRefreshed copies in new data. rebuild()
 * keeps the scroll position and the focused value field across the rebuild, and greys out and
 * disables everything while the window has no device.
 */
#include "pages/settings/global_settings/ZrGlobalSettingsBody.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "common/l10n/localizations.h"
#include "common/style/zr_functions.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/settings/common/SettingsButton.h"
#include "runtime/Instance.h"
#include "runtime/ui/ReleaseWidget.h"
#include "widgets/common/ui/ScrollBarLook.h"
#include "widgets/common/ui/ValueFieldFocus.h"
#include "widgets/settings_page_widgets/ui/border_text_container.h"
#include "widgets/settings_page_widgets/ui/global_widgets.h"

namespace {

// Opacity of the page while the window has no device.
constexpr qreal kInertOpacity = 0.4;

// Element `i` of a device list; a list the device sent short reads 0.
int at(const std::vector<int>& values, std::size_t i) { return i < values.size() ? values[i] : 0; }

}  // namespace

// The order of each list matters. A device value is used directly as the index into its list, and
// the chosen index is sent back, plus any offset. The lists are built once as function statics.
const QStringList& ZrGlobalSettingsBody::inputModes() {
  static const QStringList list{QStringLiteral("A.GT"), QStringLiteral("E.GT"), QStringLiteral("Line")};
  return list;
}

const QStringList& ZrGlobalSettingsBody::recordModes() {
  static const QStringList list{QStringLiteral("Dry"), QStringLiteral("Wet")};
  return list;
}

const QStringList& ZrGlobalSettingsBody::workingModes() {
  static const QStringList list{QStringLiteral("Stomp Mode"), QStringLiteral("Preset Mode")};
  return list;
}

const QStringList& ZrGlobalSettingsBody::bankSelectModes() {
  static const QStringList list{QStringLiteral("Wait"), QStringLiteral("Initial")};
  return list;
}

const QStringList& ZrGlobalSettingsBody::exp2Modes() {
  static const QStringList list{QStringLiteral("EXP"), QStringLiteral("Single FS"), QStringLiteral("Dual FS")};
  return list;
}

const QStringList& ZrGlobalSettingsBody::midiInputSources() {
  static const QStringList list{QStringLiteral("TRS Only"), QStringLiteral("USB Only"), QStringLiteral("Mixed")};
  return list;
}

// Unlike the other lists, this one is built on every call, in kFSMapFunc() order.
QStringList ZrGlobalSettingsBody::footswitchFunctions() {
  QStringList names;
  for (const FsFunction& function : kFSMapFunc()) names << function.name;
  return names;
}

const QStringList& ZrGlobalSettingsBody::midiInputChannels() {
  // Built once: "Omni" at index 0, then 1 to 16, 17 entries in all.
  static const QStringList list = [] {
    QStringList channels{QStringLiteral("Omni")};
    for (int channel = 1; channel <= 16; ++channel) channels << QString::number(channel);
    return channels;
  }();
  return list;
}

const QStringList& ZrGlobalSettingsBody::midiOutputChannels() {
  // 18 entries: "OFF" at 0, "Omni" at 1, then 1 to 16. A device value of 0 is therefore shown at
  // index 1, "Omni".
  static const QStringList list = QStringList{QStringLiteral("OFF")} + midiInputChannels();
  return list;
}

const QStringList& ZrGlobalSettingsBody::clockSources() {
  static const QStringList list{QStringLiteral("Internal"), QStringLiteral("TRS Only"), QStringLiteral("USB Only"),
                                QStringLiteral("External"), QStringLiteral("Mixed")};
  return list;
}

// Rounds to the nearest whole number, with halves going away from zero: 2.5 sends 3 and -2.5 sends
// -3.
int ZrGlobalSettingsBody::deviceValueOfSlider(double value) { return static_cast<int>(std::lround(value)); }

ZrGlobalSettingsBody::ZrGlobalSettingsBody(ZrGlobalSettingWindow& window, QWidget* parent)
    : QWidget(parent), window_(window), instance_(window.instance()) {
  // globalData() may be null, and data_ then keeps its default values.
  if (window_.globalData()) data_ = *window_.globalData();
  content_ = new QWidget;
  boxes_ = new QVBoxLayout(content_);
  boxes_->setContentsMargins(0, 0, 0, 0);
  boxes_->setSpacing(kBoxGap);
  scroll_ = pageScrollArea(content_, QColor::fromRgba(kScrollBarColour));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll_);

  // Only this signal copies new data. deviceAvailable and locale changes rebuild from the copy
  // already held.
  connect(&window_, &ZrGlobalSettingWindow::modelRefreshed, this, [this] {
    if (window_.globalData()) data_ = *window_.globalData();
    rebuild();
  });
  connect(&window_, &ZrGlobalSettingWindow::deviceAvailable, this, &ZrGlobalSettingsBody::rebuild);
  subscriptions_.push_back(instance_.locale().onChanged([this](const QString&) { rebuild(); }));
  rebuild();
}

// Every row change goes out through this one call, as a type constant and an integer value.
void ZrGlobalSettingsBody::send(int type, int value) {
  GlobalDataStruct::setGlobalValueFromSoftware2(instance_, type, value);
}

// Each inner vector becomes one horizontal line, its widgets stretched equally. spaced adds
// kRowGap between lines. The stretch at the end keeps the lines at the top when the box is taller
// than they need.
QWidget* ZrGlobalSettingsBody::box(const QString& title, int height, const std::vector<std::vector<QWidget*>>& lines,
                                   bool spaced) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  // The labels keep clear of the frame.
  layout->setContentsMargins(kBoxPadding, 0, kBoxPadding, 0);
  layout->setSpacing(0);
  layout->addSpacing(kTopSpacer);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && spaced) layout->addSpacing(kRowGap);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (QWidget* row : lines[i]) line->addWidget(row, 1);
    layout->addLayout(line);
  }
  layout->addStretch(1);
  auto* group = new ZrBorderTextWidget(instance_, title, column);
  // The box's own height is its least: rows whose labels take two lines
  // (most Japanese ones) make it as tall as they need, never cut.
  group->setFixedHeight(std::max(height, group->sizeHint().height()));
  return group;
}

void ZrGlobalSettingsBody::rebuild() {
  // The page is built anew from the snapshot; the boxes keep their heights,
  // so the scroll position stays where the user left it.
  const int scrolled = scroll_->verticalScrollBar()->value();
  // Records the value field that has the keyboard, so it can be restored in the new rows at the
  // end.
  const ValueFieldFocus keyboard = ValueFieldFocus::of(content_);
  zr::releaseLayoutItems(*boxes_);
  const QString& locale = instance_.locale().value();
  zr::Instance& in = instance_;
  const GlobalDataStruct& d = data_;
  // These factories only create widgets, and box() places them. Each captures its type constant,
  // so the row's callback sends to that type.
  const auto dropdown = [&in](const QString& label, const QStringList& items, int index,
                              std::function<void(int, const QString&)> onChanged,
                              std::optional<QString> shown = std::nullopt) {
    return GlobalWidgets::getDownbox(in, label, items, index, std::move(onChanged), std::move(shown));
  };
  // For kOutputChTrs with offset -1, choosing index 0 ("OFF") sends -1 and index 2 sends 1.
  const auto sendIndex = [this](int type, int offset = 0) {
    return [this, type, offset](int index, const QString&) { send(type, index + offset); };
  };
  // Slider values go through deviceValueOfSlider, so the device always gets whole numbers.
  const auto slider = [this, &in](const QString& label, double min, double max, int value, int type,
                                  const QString& codeing = QStringLiteral("ValToStr_140")) {
    return GlobalWidgets::getParameSlider(
        in, label, min, max, value, [this, type](double v) { send(type, deviceValueOfSlider(v)); }, codeing);
  };
  const auto switchRow = [this, &in](const QString& label, bool on, int type) {
    return GlobalWidgets::getSwitchBtn(in, label, on, [this, type](bool nowOn) { send(type, nowOn ? 1 : 0); });
  };

  // Input / Output
  const GlobalDataIO& io = d.globalDataIO;
  boxes_->addWidget(box(
      zrTr(locale, u"Input / Output"), kInputOutputHeight,
      {{dropdown(zrTr(locale, u"Input Mode"), inputModes(), io.inputMode, sendIndex(kInputMode))},
       {slider(zrTr(locale, u"Input Level"), -20, 20, io.inputLevel, kInputLevel)},
       {switchRow(QStringLiteral("No CAB Mode(L)"), at(io.noCabModel, 0) != 0, kNoCabLeft),
        switchRow(QStringLiteral("No CAB Mode(R)"), at(io.noCabModel, 1) != 0, kNoCabRight)},
       {slider(zrTr(locale, u"Aux Level"), 0, 100, io.outputAuxInLevel, kAuxLevel, QStringLiteral("ValToStr_021"))}}));

  // USB Audio
  const GlobalDataUSBAudio& usb = d.globalDataUSBAudio;
  boxes_->addWidget(box(
      zrTr(locale, u"USB Audio"), kUsbAudioHeight,
      {{slider(zrTr(locale, u"Rec Level"), -20, 20, usb.recLevel, kRecLevel)},
       {dropdown(zrTr(locale, u"Rec Mode(L)"), recordModes(), at(usb.recMode, 0), sendIndex(kRecModeLeft)),
        dropdown(zrTr(locale, u"Rec Mode(R)"), recordModes(), at(usb.recMode, 1), sendIndex(kRecModeRight))},
       {switchRow(QStringLiteral("AUX to USB"), usb.recAuxIn == 1, kAuxToUsb)},
       {slider(zrTr(locale, u"Monitor Level"), -20, 20, usb.outLevel, kMonitorLevel)}}));

  // Function: the bank selection of the working mode in use.
  const GlobalDataFS& fs = d.globalDataFS;
  // fs.group is also the Working Mode index, and 1 is "Preset Mode". It selects both which recMode
  // element is shown and which type the choice is sent to.
  const bool presetMode = fs.group == 1;
  std::vector<std::vector<QWidget*>> function{
      {dropdown(zrTr(locale, u"Working Mode"), workingModes(), fs.group, sendIndex(kWorkingMode))},
      {dropdown(zrTr(locale, u"Bank Sel Mode"), bankSelectModes(), at(fs.recMode, presetMode ? 1 : 0),
                sendIndex(presetMode ? kBankSelPreset : kBankSelStomp))},
      {switchRow(QStringLiteral("Auto CAB Match"), d.globalDataDevice.fxLinkCab == 1, kAutoCabMatch)},
      {switchRow(QStringLiteral("Global Tempo ON/OFF"), fs.globalTempoSwitch == 1, kGlobalTempoSwitch)}};
  // The tempo slider exists only while the data has the switch on. Turning the switch on shows the
  // slider only after the next modelRefreshed rebuild.
  if (fs.globalTempoSwitch == 1) {
    function.push_back({slider(zrTr(locale, u"Global Tempo"), 40, 300, fs.globalBpm, kGlobalTempo,
                               QStringLiteral("ValToStr_021"))});
  }
  boxes_->addWidget(box(zrTr(locale, u"Function"), kFunctionHeight, function));

  // EXP 2/Footswitch: the tap rows follow the jack's mode.
  const GlobalDataEXP& exp = d.globalDataEXPs;
  // Element 1 of exp2Mode is the one used. A short list reads 0, the "EXP" mode, which has no tap
  // rows.
  const int mode = at(exp.exp2Mode, 1);
  const QStringList functions = footswitchFunctions();
  const auto tapRow = [&](const QString& label, int value, int type) {
    // The list index always starts at 0, and the shown text is passed separately, translated from
    // the current value's name. A choice is sent as the value looked up from the chosen name.
    return dropdown(label, functions, 0,
                    [this, type](int, const QString& name) { send(type, getFsValueWithName(name)); },
                    zrTr(locale, getFsFuncNameWithValue(value)));
  };
  std::vector<std::vector<QWidget*>> expLines{
      {dropdown(zrTr(locale, u"Mode"), exp2Modes(), mode, sendIndex(kExp2Mode))}};
  // Mode 1 ("Single FS") adds one tap row, and mode 2 ("Dual FS") adds a second beside it. The
  // second row reads element 2 of exp2FsFun.
  if (mode != 0) {
    std::vector<QWidget*> taps{tapRow(zrTr(locale, u"EXT FS 1 Tap"), at(exp.exp2FsFun, 0), kExtFs1Tap)};
    if (mode == 2) taps.push_back(tapRow(zrTr(locale, u"EXT FS 2 Tap"), at(exp.exp2FsFun, 2), kExtFs2Tap));
    expLines.push_back(taps);
  }
  boxes_->addWidget(box(zrTr(locale, u"EXP 2/Footswitch"), kExpHeight, expLines));

  // MIDI: output channels list "OFF" first, the device counts it -1.
  const GlobalDataMIDI& midi = d.globalDataMIDI;
  // Both clock switches share clkOut as a bit field: bit 0 for TRS and bit 1 for USB. Each
  // callback sets or clears its own bit in the captured value; for example, clkOut 2 with TRS
  // turned on sends 3.
  const int clkOut = midi.clkOut;
  // The last argument turns row spacing off when the locale's language is Japanese.
  boxes_->addWidget(box(
      zrTr(locale, u"MIDI"), kMidiHeight,
      {{dropdown(zrTr(locale, u"MIDI In Source"), midiInputSources(), midi.inSource, sendIndex(kMidiInSource)),
        dropdown(zrTr(locale, u"Input Ch (TRS)"), midiInputChannels(), at(midi.channel, 0), sendIndex(kInputChTrs))},
       {dropdown(zrTr(locale, u"Input Ch (USB)"), midiInputChannels(), at(midi.channel, 1), sendIndex(kInputChUsb)),
        dropdown(zrTr(locale, u"Output Ch (TRS)"), midiOutputChannels(), at(midi.channel, 2) + 1,
                 sendIndex(kOutputChTrs, -1))},
       {dropdown(zrTr(locale, u"Output Ch (USB)"), midiOutputChannels(), at(midi.channel, 3) + 1,
                 sendIndex(kOutputChUsb, -1)),
        dropdown(zrTr(locale, u"Clock Source"), clockSources(), midi.clkSource, sendIndex(kClockSource))},
       {GlobalWidgets::getSwitchBtn(in, QStringLiteral("Clock Out (TRS)"), (clkOut & 1) != 0,
                                    [this, clkOut](bool on) { send(kClockOut, on ? (clkOut | 1) : (clkOut & ~1)); }),
        GlobalWidgets::getSwitchBtn(in, QStringLiteral("Clock Out (USB)"), (clkOut >> 1) == 1,
                                    [this, clkOut](bool on) { send(kClockOut, on ? (clkOut | 2) : (clkOut & ~2)); })}},
      zrLocaleLanguage(locale) != u"ja"));
  // Keeps the boxes at the top when the viewport is taller than they need.
  boxes_->addStretch(1);

  // Without a device a change could not be sent: the rows wait, greyed.
  const bool live = window_.device() != nullptr;
  // Disabled as well as greyed, so no row can send while there is no device.
  content_->setEnabled(live);
  if (live) {
    // Removes any opacity effect left by an earlier rebuild made without a device.
    content_->setGraphicsEffect(nullptr);
  } else {
    auto* greyed = new QGraphicsOpacityEffect;
    greyed->setOpacity(kInertOpacity);
    content_->setGraphicsEffect(greyed);
  }
  // The new rows' size now, not at the next turn: the scroll range must take
  // the old position back. A new box counts only once shown; the boxes just
  // released stay hidden until they are deleted.
  for (int i = 0; i < boxes_->count(); ++i) {
    if (QWidget* group = boxes_->itemAt(i)->widget()) group->show();
  }
  // Applies the layout now, so that sizeHint() below reflects the new boxes.
  boxes_->activate();
  // The content is at least as tall as the viewport, so a short page still fills it. Its height
  // sets the scroll range that the saved position goes back into, and the scroll bar clamps a
  // position beyond that range.
  content_->resize(scroll_->viewport()->width(),
                   std::max(scroll_->viewport()->height(), content_->sizeHint().height()));
  scroll_->verticalScrollBar()->setValue(scrolled);
  // Done last, after the new fields exist and have been laid out.
  keyboard.restore(*content_);
}

// The program's windows under random input: the main window as the program
// builds it, connected through the real library to its virtual device, and
// its four settings windows, each given a few thousand clicks, drags, wheel
// steps and key presses on whatever is visible and enabled, in virtual time
// so that timers and the device's answers run between them. Some seeds let
// the device answer late (in order, as over its one cable), some also not
// at all or cut short, some lose every move's echo.
//
// Each seed must end with nothing crashed, no Qt warning and no uncaught
// error in a task (both fail the test where they happen), no dialog the run
// cannot close, no spinner left open, and no save that wrote the preset the
// device played into another slot unless Save As chose that slot, whatever
// answers went missing. Once every answer still due has
// come, before anything is read again, the main window's models must equal
// the device's state and each settings window's models the main window's,
// wherever no answer went missing or came cut short: the window could not
// know of those, so only a last full load must mend them.
//
// More seeds: ZR_RANDOM_INPUT_SEEDS=<count> adds that many from 1000 on;
// ZR_RANDOM_INPUT_EVENTS=<count> sets the events per seed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../multi_window/SettingsWindowsOnLibrary.h"
#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "../support/ScriptedPicker.h"
#include "AskedLedger.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrLoadSequence.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "widgets/ui/ZrReorderableListView.h"
#include "runtime/DialogSeam.h"
#include "runtime/Subscription.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/menu/ZrMenuActions.h"

namespace {

using Control = ZrModelPresetControl;
using zr::virt::MessageMatch;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;

enum class DeviceFaults {
  None,
  // Now and then the next few answers to one kind of request come late:
  // all of them come, so the window must end as the device is.
  Late,
  // Now and then the next few answers to one kind of request come late,
  // go missing or arrive cut short.
  Some,
  // The device makes every move but its echo never comes: the window must
  // find its way back to the device's list by itself.
  LostEchoes,
  // Now and then two answers about the list go missing in a row (a list
  // answer and a move's echo, in either order) or a move never reaches the
  // device, around a drag, a click and a turn of the device's own knob
  // while that click's switch may wait.
  LostListAndEchoes,
};

struct Seed {
  unsigned value;
  DeviceFaults faults;
};

const char* faultsName(DeviceFaults faults) {
  switch (faults) {
    case DeviceFaults::None:
      return "";
    case DeviceFaults::Late:
      return "WithLateAnswers";
    case DeviceFaults::Some:
      return "WithFaults";
    case DeviceFaults::LostEchoes:
      return "WithLostMoveEchoes";
    case DeviceFaults::LostListAndEchoes:
      return "WithLostListAndEchoes";
  }
  return "";
}

std::ostream& operator<<(std::ostream& out, const Seed& seed) { return out << seed.value << faultsName(seed.faults); }

// Run by default. A seed that once found a fault stays here, with what it found.
const std::vector<Seed> kFixedSeeds{
    // The model editor's category list deleted its dropdown while the row
    // click was still running in it (use after free).
    {1009, DeviceFaults::Some},
    // The main window showed the current preset unedited while the device
    // had it edited: a selection that only followed the device dropped the
    // flag, after a drag that moved the current preset or when a preset the
    // device switched to was edited before its data came (seen with 1000
    // too; it depends on when the device's answers come in).
    {1006, DeviceFaults::None},
    // Answers come late but every one comes: each model is compared with
    // the device before the last load, where a divergence still shows.
    {1002, DeviceFaults::Late},
    {1005, DeviceFaults::Late},
    // Style pushes held behind a late answer came after the user had moved
    // rows, and landed on the presets that took their places.
    {1149, DeviceFaults::Late},
    // A move's late echo came while the save question of a click was open,
    // and the list followed the clicked preset without the device switching.
    {1035, DeviceFaults::Late},
    // Every move's echo went missing, and later answers were carried
    // through moves the device had already made: a save question's answer
    // wrote the edited preset into another preset's slot (1047), the window
    // ended on another preset than the device (1003).
    {1047, DeviceFaults::LostEchoes},
    {1003, DeviceFaults::LostEchoes},
    // Two answers about the list lost in a row, or a move that never
    // reached the device: the window ended with another list than the
    // device's when commands went out on a guessed list (1094), or when a
    // move went out between a list read and its answer (1049).
    {1094, DeviceFaults::LostListAndEchoes},
    {1049, DeviceFaults::LostListAndEchoes},
};

// What the device does in the extra seeds, in turn from 1000 on.
const std::vector<DeviceFaults> kExtraSeedFaults{DeviceFaults::None, DeviceFaults::Some, DeviceFaults::Late,
                                                 DeviceFaults::LostEchoes, DeviceFaults::LostListAndEchoes};

int environmentNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

std::vector<Seed> seeds() {
  std::vector<Seed> out = kFixedSeeds;
  const int extra = environmentNumber("ZR_RANDOM_INPUT_SEEDS", 0);
  for (int i = 0; i < extra; ++i) {
    const unsigned value = 1000u + static_cast<unsigned>(i);
    if (std::none_of(kFixedSeeds.begin(), kFixedSeeds.end(), [value](const Seed& s) { return s.value == value; }))
      out.push_back({value, kExtraSeedFaults[static_cast<std::size_t>(i) % kExtraSeedFaults.size()]});
  }
  return out;
}

// What the device is asked most while the windows are used: the requests a
// fault may spoil.
const std::vector<MessageMatch> kFaultableRequests{
    {Control::kPresetValueAddress, std::nullopt}, {Control::kPresetDataAddress, std::nullopt},
    {Control::kGlobalValueAddress, std::nullopt}, {Control::kGlobalDataAddress, std::nullopt},
    {ZrGlobalEQModel::kValueAddress, std::nullopt}, {ZrGlobalEQModel::kSwitchAddress, std::nullopt},
    {Control::kSaveAddress, std::nullopt},     {Control::kMoveAddress, std::nullopt},
};

// Keys a user presses in these windows; none of them leaves the program.
struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
const std::vector<Key> kKeys{
    {Qt::Key_Tab, Qt::NoModifier},        {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Left, Qt::NoModifier},
    {Qt::Key_Right, Qt::NoModifier},      {Qt::Key_Up, Qt::NoModifier},         {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Up, Qt::ShiftModifier},      {Qt::Key_Down, Qt::ShiftModifier},    {Qt::Key_Return, Qt::NoModifier},
    {Qt::Key_Enter, Qt::NoModifier},      {Qt::Key_Escape, Qt::NoModifier},     {Qt::Key_Space, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier},     {Qt::Key_Backspace, Qt::NoModifier},  {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},        {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier},
    {Qt::Key_A, Qt::NoModifier},          {Qt::Key_Z, Qt::ShiftModifier},       {Qt::Key_5, Qt::NoModifier},
    {Qt::Key_Minus, Qt::NoModifier},      {Qt::Key_Period, Qt::NoModifier},     {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_C, Qt::ControlModifier},     {Qt::Key_V, Qt::ControlModifier},     {Qt::Key_Z, Qt::ControlModifier},
};

// The windows in the order they were first shown. Qt lists its top-level
// widgets in the order of a set of pointers, which changes from run to run
// with where the heap put them: a seed picking from that list would not
// pick the same widget twice.
class ShownWindows final : public QObject {
 public:
  ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }

  std::vector<QWidget*> windows() {
    std::erase_if(shown_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible()) note(top);
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& w : shown_) out.push_back(w.data());
    return out;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow()) note(widget);
    }
    return false;
  }

 private:
  void note(QWidget* top) {
    if (std::none_of(shown_.begin(), shown_.end(), [top](const QPointer<QWidget>& w) { return w == top; }))
      shown_.emplace_back(top);
  }

  std::vector<QPointer<QWidget>> shown_;
};

// Every widget a user could reach now, in every shown window.
std::vector<QPointer<QWidget>> reachableWidgets(ShownWindows& shown) {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* top : shown.windows()) {
    if (!top->isVisible() || !top->isEnabled() || top->windowHandle() == nullptr) continue;
    out.emplace_back(top);
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0) out.emplace_back(w);
    }
  }
  return out;
}

// The widget a pointer event at `at` reaches.
QWidget* widgetAt(QWidget& target, QPoint at) {
  QWidget* window = target.window();
  QWidget* under = window->childAt(target.mapTo(window, at));
  return under != nullptr ? under : &target;
}

// Whether a right click at `at` lands on one of Qt's own widgets whose
// context menu runs a modal loop (QMenu::exec): nothing in virtual time
// would ever end it.
bool opensQtsOwnMenu(QWidget& target, QPoint at) {
  QWidget* under = widgetAt(target, at);
  for (QWidget* w = under; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<QScrollBar*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
      return true;
  }
  return false;
}

// Every dialog or popup open over a window's page, topmost last.
std::vector<QPointer<zr::Route>> openRoutes(ShownWindows& shown) {
  std::vector<QPointer<zr::Route>> out;
  for (QWidget* top : shown.windows()) {
    for (zr::Navigator* navigator : top->findChildren<zr::Navigator*>()) {
      for (int i = 1; i < navigator->routeCount(); ++i) out.emplace_back(navigator->routeAt(i));
    }
  }
  return out;
}

// What the application holds that an answer may tell it.
enum class Part { Presets, Globals, Eq, UserSlots };

// The part of the models a device's answer brings news of: the edited
// flag, though pushed among the global values, is the current preset's.
Part partOf(const zr::virt::Reply& answer) {
  const uint32_t group = answer.address >> 24;
  const bool editedFlag = answer.address == Control::kGlobalValueAddress && answer.body.size() >= 4 &&
                          zr::virt::readLe32(answer.body, 0) == Control::kEditedType;
  if (editedFlag) return Part::Presets;
  if (group == (Control::kGlobalDataAddress >> 24) || group == (Control::kDrumDataAddress >> 24)) return Part::Globals;
  if (group == (Control::kGlobalEQAddress >> 24)) return Part::Eq;
  if (group == (Control::kUserIRListAddress >> 24) || group == (Control::kUserCloneListAddress >> 24))
    return Part::UserSlots;
  return Part::Presets;
}

// The parts whose news a fault kept from the window.
struct Unknown {
  bool presets = false;
  bool globals = false;
  bool eq = false;
  bool userSlots = false;
};

Unknown unknownAfter(const std::vector<zr::virt::Reply>& lost) {
  Unknown out;
  for (const zr::virt::Reply& answer : lost) {
    // A move's echo only confirms what the window did itself, and a list
    // answer that goes missing is asked for again: without either the
    // window reads the list again, and must then know it all.
    if (answer.address == Control::kMoveAddress) continue;
    if (answer.address == Control::kPresetValueAddress && answer.body.size() >= 4 &&
        zr::virt::readLe32(answer.body, 0) == Control::kPresetList)
      continue;
    switch (partOf(answer)) {
      case Part::Presets:
        out.presets = true;
        break;
      case Part::Globals:
        out.globals = true;
        break;
      case Part::Eq:
        out.eq = true;
        break;
      case Part::UserSlots:
        out.userSlots = true;
        break;
    }
  }
  return out;
}

std::string describe(zr::Route& route) {
  std::string out = "route '" + route.name().toStdString() + "'";
  for (QLabel* label : route.findChildren<QLabel*>())
    if (!label->text().isEmpty()) out += " [" + label->text().toStdString() + "]";
  return out;
}

// What the application knows of the device, for the comparisons.
struct Models {
  std::vector<ZrPresetListModel> presetList;
  int currentPresetIndex = -1;
  std::optional<nlohmann::ordered_json> currentPreset;
  int edited = 0;
  std::string globals;
  std::string eq;
  std::vector<ZrUserIR> irs;
  std::vector<ZrUserClone> clones;
};

// The list shows an empty style as "-" after reading the list, and as empty
// after a push: both mean no style.
QString listedStyle(const QString& style) { return style == QStringLiteral("-") ? QString() : style; }

// A preset's record as JSON, so that a difference reads as one. A chain
// change's push leaves the added slot's id as it was: only a whole read has it.
nlohmann::ordered_json comparable(ZrModelPreset preset) {
  preset.slot.effectAddedSlotId.reset();
  return preset.toJson();
}

QString fieldText(const zr::virt::Bytes& field) { return getDataString(ZrBytes(field)); }

class RandomInput : public ::testing::TestWithParam<Seed> {
 protected:
  RandomInput() {
    // The run is about the pages, not the first-run tips over them.
    h.instance().preferences().setFirstInstallation(false);
    auto* layout = new QVBoxLayout(&mainWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    service = zr::test::serveSettingsWindows(h, mainWindow, picker);
    content = zrMain(h.instance());
    layout->addWidget(content);
    mainWindow.resize(1400, 740);
    mainWindow.show();
  }
  ~RandomInput() override {
    service->closeAll();
    delete content;
    h.instance().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  Control& control() { return h.instance().singletons().get<Control>(); }

  // Time passes for both sides and the window's posted events run, as the
  // event loop would run them.
  void advance(int ms) {
    h.advance(ms);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  bool connectAndLoad() {
    h.advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs));
    for (int t = 0; t < 10'000 && control().presetList.size() != VirtualDeviceState::kPresetCount; t += 100)
      advance(100);
    return control().presetList.size() == VirtualDeviceState::kPresetCount;
  }

  // The four settings windows, each opened as its menu entry opens it, unless open.
  void openSettingsWindows() {
    auto& manager = ZrMultiWindowManager::of(h.instance());
    for (const WindowKey key : {WindowKey::globalSettings, WindowKey::globalEQ, WindowKey::globalFW,
                                WindowKey::globalAbout}) {
      const auto info = manager.windowInfos().find(key);
      if (info == manager.windowInfos().end() || service->window(info->second.windowId) == nullptr)
        menu_actions::showSettingsWindow(h.instance(), key);
    }
  }

  QPoint randomPointIn(const QWidget& widget) { return randomPointIn(widget.rect()); }
  QPoint randomPointIn(const QRect& area) {
    std::uniform_int_distribution<int> x(area.left(), std::max(area.left(), area.right()));
    std::uniform_int_distribution<int> y(area.top(), std::max(area.top(), area.bottom()));
    return {x(rng), y(rng)};
  }
  int chance() { return std::uniform_int_distribution<int>(0, 99)(rng); }

  // One user action on a random reachable widget.
  void randomEvent() {
    const auto widgets = reachableWidgets(shownWindows);
    if (widgets.empty()) return;
    QPointer<QWidget> target = widgets[std::uniform_int_distribution<std::size_t>(0, widgets.size() - 1)(rng)];
    if (!target) return;
    // Where a user can point: the part of the widget its window shows (a
    // row scrolled out of its list shows none).
    const QRect shown = target->visibleRegion().boundingRect();
    if (shown.isEmpty()) return;
    const QPoint at = randomPointIn(shown);
    const int kind = chance();
    QWidget* focus = QApplication::focusWidget();
    QWidget* receiver = kind < 75 ? widgetAt(*target, at) : (focus != nullptr && focus->isVisible() ? focus : target.data());
    // A click stays where the pointer is, in its window: a press that moves
    // the widget (a field that grows, a row that opens) does not move the
    // release with it.
    QWidget* window = target->window();
    const QPoint inWindow = target->mapTo(window, at);
    if (kind < 40) {
      QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
    } else if (kind < 45) {
      QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
    } else if (kind < 48) {
      if (!opensQtsOwnMenu(*target, at)) QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
    } else if (kind < 63) {
      drag(target, at);
    } else if (kind < 75) {
      wheel(*target, at);
    } else {
      const Key& key = kKeys[std::uniform_int_distribution<std::size_t>(0, kKeys.size() - 1)(rng)];
      QTest::keyClick(receiver, key.key, key.modifiers);
    }
  }

  // A press, a few moves with time between them (so that hold timers run),
  // and a release somewhere in the same window.
  void drag(QPointer<QWidget> target, QPoint from) {
    QPointer<QWidget> window = target->window();
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    const QPoint end = randomPointIn(*window);
    const int steps = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 1; i <= steps && window; ++i) {
      advance(std::uniform_int_distribution<int>(10, 300)(rng));
      if (!window) break;
      const QPoint global = target ? target->mapToGlobal(from) : window->mapToGlobal(from);
      const QPoint endGlobal = window->mapToGlobal(end);
      const QPoint step = window->mapFromGlobal(global + (endGlobal - global) * i / steps);
      // The pointer stays over the window, wherever the pressed widget went.
      QTest::mouseMove(window, QPoint(std::clamp(step.x(), 0, window->width() - 1),
                                      std::clamp(step.y(), 0, window->height() - 1)));
    }
    // A release goes where the pointer is, whatever the press did to its
    // widget, inside the window as it is now (the drag may have resized it).
    QWidget* releaseOn = window ? window.data() : &mainWindow;
    const QPoint releaseAt = window ? QPoint(std::clamp(end.x(), 0, window->width() - 1),
                                             std::clamp(end.y(), 0, window->height() - 1))
                                    : QPoint(1, 1);
    QTest::mouseRelease(releaseOn, Qt::LeftButton, {}, releaseAt);
  }

  void wheel(QWidget& target, QPoint at) {
    const int notches = std::uniform_int_distribution<int>(-3, 3)(rng);
    const Qt::KeyboardModifiers modifiers = chance() < 15 ? Qt::ControlModifier : Qt::NoModifier;
    QWheelEvent event(QPointF(at), QPointF(target.mapToGlobal(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
  }

  void maybeSpoilAnswers() {
    if ((GetParam().faults != DeviceFaults::Late && GetParam().faults != DeviceFaults::Some) || chance() >= 2) return;
    const MessageMatch request =
        kFaultableRequests[std::uniform_int_distribution<std::size_t>(0, kFaultableRequests.size() - 1)(rng)];
    const int times = std::uniform_int_distribution<int>(1, 3)(rng);
    const int kind = GetParam().faults == DeviceFaults::Late ? 0 : chance();
    if (kind < 40) {
      server->addFault(ScriptedFault::late(request, std::uniform_int_distribution<int>(200, 4000)(rng)).repeated(times));
    } else if (kind < 80) {
      server->addFault(ScriptedFault::silent(request).repeated(times));
    } else {
      server->addFault(ScriptedFault::truncated(request, 4).repeated(times));
    }
  }

  // Now and then, with the list in step, in the seeds that lose answers
  // about the list: two of them go missing in a row (a list answer and a
  // move's echo, in either order) or a move never reaches the device; the
  // user drags a row, clicks another (whose switch may then wait) and turns
  // the device's own knob, as a guitarist would.
  void maybeLoseAnswersAboutTheList() {
    if (GetParam().faults != DeviceFaults::LostListAndEchoes || chance() >= 2) return;
    auto* panel = content->findChild<ZrPresetListWidget*>();
    if (panel == nullptr || !panel->isVisible() || !control().listInStep()) return;
    // A fault of the last round whose message never came (no drag took).
    server->clearFaults();
    const MessageMatch list{Control::kPresetValueAddress, static_cast<uint32_t>(Control::kPresetList)};
    const MessageMatch move{Control::kMoveAddress, std::nullopt};
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
      case 0:
        // The read a flow makes after a timed-out delete, then a drag.
        server->addFault(ScriptedFault::silent(list));
        server->addFault(ScriptedFault::silent(move));
        static_cast<void>(control().startLoadPresetList());
        break;
      case 1:
        // A drag, then the read that its lost echo brings.
        server->addFault(ScriptedFault::silent(move));
        server->addFault(ScriptedFault::silent(list));
        break;
      default:
        server->addFault(ScriptedFault::unheard(move));
        break;
    }
    advance(std::uniform_int_distribution<int>(10, 3000)(rng));
    dragListRow(*panel);
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
    clickListRow(*panel);
    advance(std::uniform_int_distribution<int>(10, 300)(rng));
    turnTheDevicesKnob();
    // The guitarist steps to another preset on the unit, between the
    // window's commands and the answers they wait for; the user saves.
    if (chance() < 50) {
      advance(std::uniform_int_distribution<int>(10, 3000)(rng));
      stepOnTheUnit();
    }
    if (chance() < 50) saveAsOnTheOfferedSlot();
  }

  // Now and then, in every seed, the unit changes preset by itself (its
  // footswitch), whatever the window is doing.
  void maybeStepOnTheUnit() {
    if (chance() == 0) stepOnTheUnit();
  }
  void stepOnTheUnit() { server->select(std::uniform_int_distribution<int>(0, VirtualDeviceState::kPresetCount - 1)(rng)); }

  // Save As, on the slot it offers, through the preset strip's button and
  // its sheet (nothing when the strip cannot be reached).
  void saveAsOnTheOfferedSlot() {
    auto* strip = content->findChild<ZrPresetSettingWidget*>();
    if (strip == nullptr || !strip->saveAsButton().isVisible() || !strip->saveAsButton().isEnabled()) return;
    QWidget* window = strip->saveAsButton().window();
    QTest::mouseClick(window, Qt::LeftButton, {}, strip->saveAsButton().mapTo(window, strip->saveAsButton().rect().center()));
    advance(300);
    zr::Route* sheet = strip->saveDialog();
    QAbstractButton* save = sheet ? sheet->content()->findChild<QAbstractButton*>(QStringLiteral("save")) : nullptr;
    if (save != nullptr) QTest::mouseClick(save, Qt::LeftButton);
  }

  // The preset the librarian draws as current: its marked row, or, when
  // that row is not built, its selection.
  int drawnCurrent() {
    auto* panel = content->findChild<ZrPresetListWidget*>();
    if (panel == nullptr) return -1;
    for (int i = 0; i < panel->listView()->itemCount(); ++i) {
      const ZrPresetItem* row = panel->rowAt(i);
      if (row != nullptr && row->props().selected) return row->props().pick.number;
    }
    if (!h.instance().controllers().isRegistered<PresetListSourceController>()) return -1;
    return control().pickAt(h.instance().controllers().find<PresetListSourceController>().selectedIndex.value()).number;
  }

  // A built row of the list, by its filtered position; -1 when none is.
  int someBuiltRow(ZrPresetListWidget& panel) {
    for (int tries = 0; tries < 20; ++tries) {
      const int i = std::uniform_int_distribution<int>(0, 239)(rng);
      if (panel.rowAt(i) != nullptr && !panel.rowAt(i)->visibleRegion().isEmpty()) return i;
    }
    return -1;
  }

  void dragListRow(ZrPresetListWidget& panel) {
    const int from = someBuiltRow(panel);
    QWidget* handle = from < 0 ? nullptr : panel.listView()->dragHandle(from);
    if (handle == nullptr || handle->visibleRegion().isEmpty()) return;
    QWidget* window = handle->window();
    const QPoint start = handle->mapTo(window, handle->rect().center());
    const int by = std::uniform_int_distribution<int>(-4, 4)(rng) * PresetListSourceController::kRowHeight;
    const QPoint end(start.x(), std::clamp(start.y() + by, 0, window->height() - 1));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, end);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  }

  void clickListRow(ZrPresetListWidget& panel) {
    const int i = someBuiltRow(panel);
    ZrPresetItem* row = i < 0 ? nullptr : panel.rowAt(i);
    if (row == nullptr) return;
    QWidget* window = row->window();
    QTest::mouseClick(window, Qt::LeftButton, {}, row->mapTo(window, row->nameRect().center()));
  }

  // On the preset the device plays, when the window knows which: a switch
  // the window sent may still be on its way, and then the turn would race it.
  void turnTheDevicesKnob() {
    const VirtualDeviceState state = server->snapshot();
    const int playing = control().playingIndex();
    if (playing < 0 || playing >= static_cast<int>(control().presetList.size()) ||
        control().presetList[static_cast<std::size_t>(playing)].number != state.presetNumber(state.currentIndex()))
      return;
    server->turn(0, std::uniform_int_distribution<int>(0, 3)(rng), std::uniform_real_distribution<float>(0, 1)(rng));
  }

  // Closes what the run opened and may leave open: each dialog by its own
  // cancel or close button (a warning by its only button), a popup by
  // Escape. Dialogs that show progress close themselves.
  void closeOpenDialogs() {
    for (int round = 0; round < 20; ++round) {
      const auto routes = openRoutes(shownWindows);
      if (routes.empty()) return;
      zr::Route* top = routes.back();
      if (top == nullptr) continue;
      QAbstractButton* button = nullptr;
      for (const char* name : {"cancel", "close", "confirm", "ok"}) {
        button = top->content() ? top->content()->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
        if (button != nullptr && button->isVisible() && button->isEnabled()) break;
        button = nullptr;
      }
      if (button != nullptr) {
        QTest::mouseClick(button, Qt::LeftButton);
      } else {
        QTest::keyClick(top, Qt::Key_Escape);
      }
      advance(500);
    }
  }

  Models models() {
    Models m;
    m.presetList = control().presetList;
    m.currentPresetIndex = control().currentPresetIndex;
    if (control().currentPreset) {
      m.currentPreset = comparable(*control().currentPreset);
      m.edited = control().currentPreset->edited;
    }
    m.globals = h.instance().singletons().get<GlobalDataStruct>().toJson().dump();
    m.eq = nlohmann::ordered_json(h.instance().singletons().get<ZrGlobalEQModel>().toJson()).dump();
    const auto& center = h.instance().singletons().get<ZrModelManagerCenter>();
    m.irs = center.userIRList;
    m.clones = center.userCloneList;
    return m;
  }

  // The models shown before the last load against those it read, in every
  // part the window could know.
  void expectSameModels(const Models& shown, const Models& loaded, const Unknown& unknown) {
    if (!unknown.presets) {
      SCOPED_TRACE("presets");
      ASSERT_EQ(shown.presetList.size(), loaded.presetList.size());
      for (std::size_t i = 0; i < shown.presetList.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown.presetList[i].name, loaded.presetList[i].name);
        EXPECT_EQ(shown.presetList[i].number, loaded.presetList[i].number);
        EXPECT_EQ(listedStyle(shown.presetList[i].style), listedStyle(loaded.presetList[i].style));
      }
      EXPECT_EQ(shown.currentPresetIndex, loaded.currentPresetIndex);
      EXPECT_EQ(shown.currentPreset, loaded.currentPreset);
      EXPECT_EQ(shown.edited, loaded.edited);
    }
    if (!unknown.globals) {
      EXPECT_EQ(shown.globals, loaded.globals);
    }
    if (!unknown.eq) {
      EXPECT_EQ(shown.eq, loaded.eq);
    }
    if (!unknown.userSlots) {
      EXPECT_EQ(shown.irs, loaded.irs);
      EXPECT_EQ(shown.clones, loaded.clones);
    }
  }

  // Each open settings window holds what the main window holds: Global
  // Settings its globals, Global EQ its EQ, Preset Settings its current
  // preset, and every one its language.
  void expectSettingsWindowsFollowTheMainWindow(const Unknown& unknown) {
    const auto& manager = ZrMultiWindowManager::of(h.instance());
    for (const auto& [key, info] : manager.windowInfos()) {
      QWidget* top = service->window(info.windowId);
      zr::Instance* instance = service->instance(info.windowId);
      if (top == nullptr || instance == nullptr) continue;
      auto* window = top->findChild<ZrGlobalSettingWindow*>();
      ASSERT_NE(window, nullptr);
      SCOPED_TRACE("settings window " + std::to_string(static_cast<int>(key)));
      EXPECT_EQ(instance->locale().value(), h.instance().locale().value());
      if (key == WindowKey::globalSettings && !unknown.globals) {
        ASSERT_TRUE(window->globalData().has_value());
        EXPECT_EQ(window->globalData()->toJson().dump(),
                  h.instance().singletons().get<GlobalDataStruct>().toJson().dump());
      }
      if (key == WindowKey::globalEQ && !unknown.eq) {
        ASSERT_TRUE(window->eqModel().has_value());
        EXPECT_EQ(window->eqModel()->toJson(), h.instance().singletons().get<ZrGlobalEQModel>().toJson());
      }
      if (key == WindowKey::patchSettings && !unknown.presets && control().currentPreset) {
        ASSERT_NE(window->preset(), nullptr);
        EXPECT_EQ(comparable(*window->preset()), comparable(*control().currentPreset));
      }
    }
  }

  // The preset list and the current preset as the device holds them.
  void expectPresetsMatchDevice() {
    const VirtualDeviceState state = server->snapshot();
    ASSERT_EQ(control().presetList.size(), static_cast<std::size_t>(VirtualDeviceState::kPresetCount));
    for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
      SCOPED_TRACE(i);
      const ZrPresetListModel& row = control().presetList[static_cast<std::size_t>(i)];
      EXPECT_EQ(row.name, fieldText(state.storedPreset(i).nameField()));
      EXPECT_EQ(listedStyle(row.style), fieldText(state.storedPreset(i).styleField()));
      EXPECT_EQ(row.number, state.presetNumber(i));
    }
    EXPECT_EQ(control().currentPresetIndex, state.currentIndex());
    ASSERT_NE(control().currentPreset, nullptr);
    ZrModelPreset onDevice;
    ASSERT_TRUE(onDevice.readData(ZrBytes(state.currentPreset().bytes())));
    onDevice.edited = state.edited() ? 1 : 0;
    EXPECT_EQ(comparable(*control().currentPreset), comparable(onDevice));
    EXPECT_EQ(control().currentPreset->edited, onDevice.edited);
  }

  bool finalLoad() {
    const auto run = zrRunLoadSequence(zrDeviceStateSteps(h.instance()));
    for (int t = 0; t < 20'000 && !run.isDone(); t += 100) advance(100);
    return run.isDone() && run.outcome()->ok();
  }

  QApplication& app = qtTestApp();
  ShownWindows shownWindows;
  std::mt19937 rng{GetParam().value};
  std::shared_ptr<zr::test::ScriptedPicker> picker = std::make_shared<zr::test::ScriptedPicker>();  // cancels
  zr::test::RealLibraryHarness h{{}, picker};
  zr::virt::VirtualDeviceServer* server = &h.midi.serveDevice(&h.scheduler);
  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;
  QWidget* content = nullptr;
};

TEST_P(RandomInput, LeavesNoDialogBehindAndTheModelsEqualToTheDevice) {
  std::ostringstream seed;
  seed << "seed " << GetParam();
  SCOPED_TRACE(seed.str());
  const int events = environmentNumber("ZR_RANDOM_INPUT_EVENTS", 1500);

  // Every spinner and busy cover the main window opened, until closed.
  int openSpinners = 0;
  auto& dialogs = h.instance().singletons().get<zr::DialogSeam>();
  const auto counted = [&openSpinners](std::function<zr::DialogSeam::DialogId(const QString&)> show) {
    return [&openSpinners, show = std::move(show)](const QString& text) {
      ++openSpinners;
      return show(text);
    };
  };
  dialogs.onShowLoading = counted(dialogs.onShowLoading);
  dialogs.onShowCover = counted(dialogs.onShowCover);
  dialogs.onDismiss = [&openSpinners, dismiss = dialogs.onDismiss](zr::DialogSeam::DialogId id) {
    --openSpinners;
    dismiss(id);
  };

  ASSERT_TRUE(connectAndLoad());
  // What the window asks of the presets, held against what the device does.
  zr::test::AskedLedger ledger(control(), *server, [this] { return drawnCurrent(); });
  dialogs.onWarn = [&ledger, warn = dialogs.onWarn](const QString& text) {
    ledger.userWarned();
    warn(text);
  };
  if (GetParam().faults == DeviceFaults::LostEchoes)
    server->addFault(ScriptedFault::silent({Control::kMoveAddress, std::nullopt}).repeated(events));
  openSettingsWindows();
  advance(1000);

  for (int i = 0; i < events; ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    maybeSpoilAnswers();
    maybeLoseAnswersAboutTheList();
    maybeStepOnTheUnit();
    {
      // A modal loop would wait for ever in virtual time; real time ends it.
      QTimer watchdog;
      watchdog.setSingleShot(true);
      QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "an event started a modal loop";
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
      watchdog.start(10'000);
      randomEvent();
    }
    advance(std::uniform_int_distribution<int>(10, 150)(rng));
    // Windows the run closed come back now and then, so that each keeps being used.
    if (i % 250 == 249) openSettingsWindows();
    if (HasFatalFailure()) return;
  }

  // Every answer still due arrives, every wait ends, and a list read again
  // after a lost answer (twice, after two) has come.
  server->clearFaults();
  advance(GetParam().faults == DeviceFaults::None || GetParam().faults == DeviceFaults::Late ? 15'000 : 60'000);
  closeOpenDialogs();
  for (const auto& route : openRoutes(shownWindows))
    if (route) ADD_FAILURE() << "left open: " << describe(*route);
  EXPECT_EQ(openSpinners, 0);

  ASSERT_NE(ZrDeviceManager::of(h.instance()).getCurrentDevice(), nullptr);
  // Whatever answers went missing, the device changed no preset the window
  // did not name, and every edit the user saved with Continue is stored.
  for (const std::string& fault : ledger.writesNotAsked()) ADD_FAILURE() << fault;
  for (const std::string& fault : ledger.editsNotStored()) ADD_FAILURE() << fault;
  // Late answers have all come: only a lost or cut one leaves the window
  // unable to know. Everything else must equal the device before any read.
  const Unknown unknown = unknownAfter(server->lost());
  if (GetParam().faults != DeviceFaults::Some) {
    ASSERT_FALSE(unknown.presets || unknown.globals || unknown.eq || unknown.userSlots);
  }
  const Models shown = models();
  if (!unknown.presets) {
    SCOPED_TRACE("before the last load");
    expectPresetsMatchDevice();
  }
  expectSettingsWindowsFollowTheMainWindow(unknown);
  ASSERT_TRUE(finalLoad());
  expectPresetsMatchDevice();
  expectSameModels(shown, models(), unknown);
  for (const auto& route : openRoutes(shownWindows))
    if (route) ADD_FAILURE() << "opened by the load: " << describe(*route);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<Seed>& info) {
                           return "Seed" + std::to_string(info.param.value) + faultsName(info.param.faults);
                         });

}  // namespace

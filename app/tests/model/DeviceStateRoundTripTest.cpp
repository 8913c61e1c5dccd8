// The application's models against the virtual device's own state, through
// the real library in virtual time: after the load they equal the device's;
// every write reaches the device's state and a fresh load reads back what
// the pushes had already told the models; preset switches from both sides;
// paste; export, ".prst" and import elsewhere with the same bytes; and the
// faults: each wait's silence and time-out, late and damaged answers, an
// import the device never acknowledges, an unplug in the middle of a flow.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "../support/CaseName.h"
#include "../support/RealLibraryHarness.h"
#include "CatalogueFixture.h"
#include "PresetBlockListBuilder.h"
#include "common/EventBus/ZrEvents.h"
#include "common/file_select/file_select.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrChainSelection.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrDeviceWaits.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrLoadSequence.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPresetControl.h"
#include "model/ZrReplyParser.h"
#include "runtime/DialogSeam.h"
#include "virtual/VirtualDeviceServer.h"

namespace {

using zr::test::Bytes;
using Control = ZrModelPresetControl;
using zr::virt::MessageMatch;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;

// The preset list request, matched by address and type; the faults below use it to silence or cut
// the list's answer.
constexpr MessageMatch kListRequest{Control::kPresetValueAddress, Control::kPresetList};

// Long enough for any one exchange of the load, pushes included.
constexpr int kSettleMs = 500;

// Turns a raw name or style field from the device's state into the text the application's own
// reader would show, so both sides compare as QString.
QString text(const Bytes& field) { return getDataString(ZrBytes(field)); }

// A preset as the device holds it, read with the application's reader.
ZrModelPreset readPreset(const zr::virt::VirtualPreset& preset) {
  ZrModelPreset read;
  // A failed read is recorded as a test failure but the part-read preset is still returned, so the
  // comparison after it can show what differs.
  EXPECT_TRUE(read.readData(ZrBytes(preset.bytes())));
  return read;
}

// The list shows an empty style as "-" after reading the list, and as
// empty after a push or an import: both mean no style.
QString listedStyle(const QString& style) { return style == QStringLiteral("-") ? QString() : style; }

// What the application knows of the device.
struct AppModels {
  // Plain copies taken from the singletons by ServedDevice::models(), so a snapshot stays fixed
  // while the live models change.
  std::vector<ZrPresetListModel> presetList;
  // Stays -1 and currentPreset stays empty only if models() runs before any load; after a load
  // both come from the control.
  int currentPresetIndex = -1;
  std::optional<ZrModelPreset> currentPreset;
  GlobalDataStruct globals;
  ZrGlobalEQModel eq;
  std::vector<ZrUserIR> irs;
  std::vector<ZrUserClone> clones;
};

// Two presets' records, compared in their JSON forms so that a difference
// reads as one.
// The id of the slot a chain change added is only in a whole read of the
// preset: the chain's push leaves it as it was.
void expectSamePreset(const ZrModelPreset& a, const ZrModelPreset& b) {
  auto comparable = [](ZrModelPreset p) {
    // The lambda takes its preset by value, so the reset touches a copy and neither caller's
    // preset changes.
    p.slot.effectAddedSlotId.reset();
    return p.toJson();
  };
  EXPECT_EQ(comparable(a), comparable(b));
  EXPECT_EQ(a.info, b.info);
  EXPECT_EQ(a.scene, b.scene);
  EXPECT_EQ(a.edited, b.edited);
  EXPECT_EQ(a.dimensions, b.dimensions);
}

void expectSameModels(const AppModels& a, const AppModels& b) {
  // ASSERT rather than EXPECT: the loop below indexes both lists by the same i and must not read
  // past the shorter one.
  ASSERT_EQ(a.presetList.size(), b.presetList.size());
  for (std::size_t i = 0; i < a.presetList.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.presetList[i].name, b.presetList[i].name);
    EXPECT_EQ(a.presetList[i].number, b.presetList[i].number);
    // Both sides go through listedStyle, so "-" from a list read and an empty style from a push
    // compare equal.
    EXPECT_EQ(listedStyle(a.presetList[i].style), listedStyle(b.presetList[i].style));
  }
  EXPECT_EQ(a.currentPresetIndex, b.currentPresetIndex);
  // Stops the test here when only one side holds a current preset, because the next line
  // dereferences both.
  ASSERT_EQ(a.currentPreset.has_value(), b.currentPreset.has_value());
  if (a.currentPreset) expectSamePreset(*a.currentPreset, *b.currentPreset);
  // The drum part is compared again on its own next, so a difference there is reported apart from
  // the rest of the globals.
  EXPECT_EQ(a.globals.toJson().dump(), b.globals.toJson().dump());
  EXPECT_EQ(a.globals.globalDataDrum.toJson(), b.globals.globalDataDrum.toJson());
  EXPECT_EQ(a.eq.toJson(), b.eq.toJson());
  EXPECT_EQ(a.irs, b.irs);
  EXPECT_EQ(a.clones, b.clones);
}

// The device's factory-reset progress push, sent apart from its action.
zr::virt::Reply resetProgress(int progress) {
  // Built by hand so a test can push a progress report with midi.push without the device running a
  // reset, and so start the application's reset wait alone.
  zr::virt::Reply r;
  r.address = Control::kFactoryResetAddress;
  r.body = zr::test::int32le(progress);
  return r;
}

// The application connected to the served virtual device, its state loaded.
// A model's parameter defaults in the test catalogue, by parameter ID.
std::vector<float> testCatalogueDefaults(int module, std::int32_t algorithm) {
  // Static, so the catalogue is parsed once and reused by every call the device makes when it
  // places a module.
  static const zr::test::Json kCatalogue = zr::test::catalogue();
  std::vector<float> values;
  for (const auto& category : kCatalogue.at("Modules")) {
    // The catalogue holds the module index as a string; it is parsed to compare with the int
    // argument.
    if (std::stoi(category["index"].get<std::string>()) != module) continue;
    for (const auto& model : category["alg"]) {
      if (model["fxid"].get<std::int32_t>() != algorithm) continue;
      for (const auto& knob : model["widget"]) {
        // IDs are read with stod before the cast, so both "3" and "3.0" give 3. The vector grows
        // to the highest ID plus one: IDs 0 and 3 give four values, with entries 1 and 2 left at
        // 0.
        const auto id = static_cast<std::size_t>(std::stod(knob["ID"].get<std::string>()));
        if (values.size() <= id) values.resize(id + 1, 0.0F);
        values[id] = std::stof(knob["defaultValue"].get<std::string>());
      }
    }
  }
  return values;
}

struct ServedDevice : zr::test::RealLibraryHarness {
  // Initialised from the harness base, which is built before this member, so midi and scheduler
  // already exist here.
  zr::virt::VirtualDeviceServer& device = midi.serveDevice(&scheduler);
  std::vector<QString> warnings;
  std::vector<QString> loadingDialogs;
  int openDialogs = 0;

  Control& control() { return instance().singletons().get<Control>(); }
  // Compared before and after a flow to show that no subscription on the event bus outlived it.
  std::size_t listeners() { return instance().eventBus().listenerCount(); }
  // Waits still open in ZrDeviceWaits; zero after a flow means each wait was settled or cancelled.
  std::size_t pendingWaits() { return instance().singletons().get<ZrDeviceWaits>().pendingCount(); }

  // The dialog hooks are set before connect and load, so any dialog or warning the load raises is
  // recorded; the catalogue is loaded before connecting so the load can read modules against it.
  void start() {
    installDataModel(instance());
    zr::DialogSeam& dialogs = instance().singletons().get<zr::DialogSeam>();
    dialogs.onShowLoading = [this](const QString& t) {
      loadingDialogs.push_back(t);
      ++openDialogs;
      // Each dialog gets its position in loadingDialogs as its id, starting at 1. onDismiss
      // ignores the id and only counts down, so openDialogs is shown minus dismissed.
      return static_cast<zr::DialogSeam::DialogId>(loadingDialogs.size());
    };
    dialogs.onDismiss = [this](zr::DialogSeam::DialogId) { --openDialogs; };
    dialogs.onWarn = [this](const QString& t) { warnings.push_back(t); };
    ASSERT_TRUE(zr::test::loadCatalogue(instance(), zr::test::catalogue()));
    // The device places a module at the defaults of the catalogue the
    // application reads here, as a unit does with its own.
    device.setNewModuleValues(&testCatalogueDefaults);
    ASSERT_NE(connect(), nullptr);
    ASSERT_TRUE(load());
    // The chain editor's selection: position 1.
    instance().singletons().get<ZrChainSelection>().currentIndex = [] { return std::optional<int>(1); };
  }

  // The after-connect load, run to its end.
  bool load() {
    // Steps the virtual clock 100 ms at a time, for at most 20,000 ms, and stops as soon as the
    // run has an outcome; an unfinished run counts as a failed load.
    const auto run = zrRunLoadSequence(zrDeviceStateSteps(instance()));
    for (int t = 0; t < 20'000 && !run.isDone(); t += 100) advance(100);
    // Reports the load's own error message, so a failed load names its cause and not only a false
    // return.
    if (run.isDone() && !run.outcome()->ok()) ADD_FAILURE() << run.outcome()->error->message.toStdString();
    return run.isDone() && run.outcome()->ok();
  }

  AppModels models() {
    // Copies each model out of the control, the singletons and the model manager, giving a
    // snapshot that a later load cannot change.
    AppModels m;
    m.presetList = control().presetList;
    m.currentPresetIndex = control().currentPresetIndex;
    if (control().currentPreset) m.currentPreset = *control().currentPreset;
    m.globals = instance().singletons().get<GlobalDataStruct>();
    m.eq = instance().singletons().get<ZrGlobalEQModel>();
    const auto& center = instance().singletons().get<ZrModelManagerCenter>();
    m.irs = center.userIRList;
    m.clones = center.userCloneList;
    return m;
  }

  // The preset list, the current preset and its edited flag equal the device's.
  void expectPresetsMatchDevice() {
    // One snapshot of the device is taken first, so every row is compared against the same moment.
    const VirtualDeviceState state = device.snapshot();
    // The list must hold exactly as many rows as the device has presets before each row is checked
    // by index.
    ASSERT_EQ(control().presetList.size(), static_cast<std::size_t>(VirtualDeviceState::kPresetCount));
    for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
      SCOPED_TRACE(i);
      const ZrPresetListModel& row = control().presetList[static_cast<std::size_t>(i)];
      EXPECT_EQ(row.name, text(state.storedPreset(i).nameField()));
      EXPECT_EQ(listedStyle(row.style), text(state.storedPreset(i).styleField()));
      EXPECT_EQ(row.number, state.presetNumber(i));
    }
    EXPECT_EQ(control().currentPresetIndex, state.currentIndex());
    ASSERT_NE(control().currentPreset, nullptr);
    ZrModelPreset onDevice = readPreset(state.currentPreset());
    // The device keeps the edited flag apart from the preset's bytes, so it is copied onto the
    // read preset before the comparison.
    onDevice.edited = state.edited() ? 1 : 0;
    expectSamePreset(*control().currentPreset, onDevice);
  }
};

struct DeviceState : ::testing::Test, ServedDevice {
  // Every DeviceState test and its subclasses start connected with a loaded device, using the
  // catalogue's defaults for placed modules.
  void SetUp() override { start(); }
};

TEST_F(DeviceState, TheLoadLeavesTheModelsEqualToTheDevice) {
  // The fixture's load already ran; this checks its result, and the first list row's name ties the
  // test to the device's factory presets.
  expectPresetsMatchDevice();
  EXPECT_EQ(control().presetList[0].name, "Clean Sparkle");
  // A second load from the same device changes nothing.
  const AppModels loaded = models();
  // Loading again from an unchanged device must give the same models, so the load keeps nothing
  // from the one before.
  ASSERT_TRUE(load());
  expectSameModels(models(), loaded);
}

// ---- every write, read back from the device ---------------------------------------

struct Write {
  // The case name gtest prints through PrintTo and CaseName.
  const char* what;
  // Sends one write through the application; a false return ends the case at once.
  std::function<bool(zr::Instance&, Control&)> write;
  // What the device's state holds afterwards.
  std::function<void(const VirtualDeviceState&)> onDevice;
  // What the editor does once the device's pushes are in (none: nothing):
  // the pushes of a placed module carry no values, so the editor gives the
  // slot its model's catalogue defaults, as the device does.
  std::function<void(Control&)> afterPushes = {};
};
// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const Write& c, std::ostream* os) { *os << c.what; }

// Element i of one of a preset's lists; a missing one fails the test.
template <class T>
T item(const std::optional<std::vector<T>>& list, std::size_t i) {
  // Covers both an absent list and an index past its end, since every list of a read preset is
  // optional.
  if (!list || i >= list->size()) {
    ADD_FAILURE() << "no element " << i;
    // Returns a filler value after recording the failure so the calling check still runs and the
    // test can go on.
    return T{-999};
  }
  return (*list)[i];
}
template <class T>
T item(const std::optional<std::vector<T>>& list, int i) {
  // Lets callers pass an int index, such as 1 * 3 + 2, without a cast at each call.
  return item(list, static_cast<std::size_t>(i));
}

// What the chain editor pastes: all F values of a module of the test
// catalogue (module 3, "Model 3"), those of its four parameters set.
std::vector<double> pastedValues() {
  // Sixteen values, one for each F value of a module; the rest stay 0.
  std::vector<double> values(16, 0.0);
  values[0] = 500;
  values[2] = 2;
  values[3] = 1.5;
  return values;
}

// Reads the device's current preset with the application's reader, so checks can use named fields.
ZrModelPreset current(const VirtualDeviceState& s) { return readPreset(s.currentPreset()); }
ZrModelPreset stored(const VirtualDeviceState& s, int index) { return readPreset(s.storedPreset(index)); }
// Sends one setting through the same call the application uses for a change made in its own UI.
bool setting(zr::Instance& i, int type, int value) { return GlobalDataStruct::setGlobalValueFromSoftware2(i, type, value); }
ZrGlobalEQModel& eq(zr::Instance& i) { return i.singletons().get<ZrGlobalEQModel>(); }

struct DeviceWrites : ::testing::WithParamInterface<Write>, DeviceState {};

TEST_P(DeviceWrites, ReachTheDeviceAndAFreshLoadReadsBackWhatThePushesShowed) {
  // Each case runs in order: write, let the pushes arrive, apply the editor's step, check the
  // device, check the models against it, then reload and compare with the pushed models.
  ASSERT_TRUE(GetParam().write(instance(), control()));
  advance(kSettleMs);
  // Runs only for module changes, where the pushes carry no values and the editor fills in the
  // catalogue's defaults.
  if (GetParam().afterPushes) GetParam().afterPushes(control());
  GetParam().onDevice(device.snapshot());
  expectPresetsMatchDevice();
  // Taken after the pushes and before the reload, so a difference shows what the pushes left
  // wrong.
  const AppModels pushed = models();
  ASSERT_TRUE(load());
  expectSameModels(models(), pushed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceWrites,
    ::testing::Values(
        Write{"SavePresetElsewhere", [](auto&, Control& c) { return c.savePreset(5, QStringLiteral("Lead")); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(stored(s, 5).info.name, "Lead"); }},
        Write{"SavePresetInPlace", [](auto&, Control& c) { return c.savePreset(0, QStringLiteral("Mine")); },
              [](const VirtualDeviceState& s) {
                // A save into the current preset's own slot also clears the device's edited flag.
                EXPECT_EQ(stored(s, 0).info.name, "Mine");
                EXPECT_FALSE(s.edited());
              }},
        Write{"MovePreset", [](auto&, Control& c) { return c.movePreset(0, 5); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(stored(s, 0).info.name, "Country Twang"); }},
        Write{"MoveTheCurrentPreset", [](auto&, Control& c) { return c.movePreset(7, 0); },
              [](const VirtualDeviceState& s) {
                // The preset that was current at slot 0 moved to 7, and the device's current index
                // followed it to 7.
                EXPECT_EQ(stored(s, 7).info.name, "Clean Sparkle");
                EXPECT_EQ(s.currentIndex(), 7);
              }},
        // The device answers a delete with its acknowledgement only: the
        // librarian reads the list again, as here.
        Write{"DeletePreset",
              [](auto&, Control& c) {
                // The returned future of the list read is dropped; the settle time that follows
                // lets it finish.
                const bool sent = c.deletePreset(9);
                static_cast<void>(c.startLoadPresetList());
                return sent;
              },
              [](const VirtualDeviceState& s) { EXPECT_EQ(stored(s, 9).info.name, VirtualDeviceState::kDeletedName); }},
        Write{"CopyPreset", [](auto&, Control& c) { return c.copyPreset(4, 9); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.storedPreset(4).bytes(), s.storedPreset(9).bytes()); }},
        Write{"CopyPresetOntoTheCurrentOne", [](auto&, Control& c) { return c.copyPreset(0, 9); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.currentPreset().bytes(), s.storedPreset(9).bytes()); }},
        Write{"DeleteTheCurrentPreset",
              [](auto&, Control& c) {
                const bool sent = c.deletePreset(0);
                static_cast<void>(c.startLoadPresetList());
                return sent;
              },
              [](const VirtualDeviceState& s) { EXPECT_EQ(current(s).info.name, VirtualDeviceState::kDeletedName); }},
        Write{"SaveAnEditedPresetElsewhere",
              [](auto&, Control& c) { return c.setPresetVol(90) && c.savePreset(6, QStringLiteral("Louder")); },
              [](const VirtualDeviceState& s) {
                // The edited volume went to slot 6 only: slot 0 keeps its stored volume of 50.
                EXPECT_EQ(stored(s, 6).scene.presetVol, 90);
                EXPECT_EQ(stored(s, 0).scene.presetVol, 50);
              }},
        Write{"ResetFootswitches",
              [](auto&, Control& c) { return c.setFSSettings(Control::kFSTap, 3, 2) && c.resetFS(); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).fs.stompFSClick, 3), 0); }},
        Write{"ReplaceModule", [](auto&, Control& c) { return c.changeEffectChain(1, 1, 7, 0x107); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).slot.effectSlotModule, 1), 7); },
              [](Control& c) { c.setSelectAlgor(1, 7, 0x107); }},
        Write{"PresetRename", [](auto&, Control& c) { return c.presetRename(2, QStringLiteral("Clean")); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(stored(s, 2).info.name, "Clean"); }},
        Write{"EditPresetStyle", [](auto&, Control& c) { return c.editPresetStyle(2, QStringLiteral("Rock")); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(stored(s, 2).info.style, "Rock"); }},
        Write{"SetKnobModule", [](auto&, Control& c) { return c.setKnobModule(1, 2); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).qKnob.quickAccessKnobTargetObject, 1), 2); }},
        Write{"SetKnobParam", [](auto&, Control& c) { return c.setKnobParam(1, 3); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).qKnob.quickAccessKnobTargetAlgorParam, 1), 3); }},
        Write{"SetFSTap", [](auto&, Control& c) { return c.setFSSettings(Control::kFSTap, 3, 2); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).fs.stompFSClick, 3), 2); }},
        Write{"SetFSHold", [](auto&, Control& c) { return c.setFSSettings(Control::kFSHold, 6, 1); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).fs.stompFSHold, 6), 1); }},
        Write{"SetFSABTap", [](auto&, Control& c) { return c.setFSSettings(Control::kFSABTap, 2, 2); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).fs.stompFSABClick, 2), 2); }},
        Write{"InsertModule", [](auto&, Control& c) { return c.changeEffectChain(-1, 3, 5, 0x105); },
              [](const VirtualDeviceState& s) {
                // The new module's slot is found through the chain sequence at position 3, and its
                // module and algorithm are then read at that slot.
                const ZrModelPreset p = current(s);
                const int slot = item(p.slot.effectSlotSequence, 3);
                ASSERT_GE(slot, 0);
                EXPECT_EQ(item(p.slot.effectSlotModule, static_cast<std::size_t>(slot)), 5);
                EXPECT_EQ(item(p.slot.effectSlotAlgro, static_cast<std::size_t>(slot)), 0x105);
                EXPECT_TRUE(s.edited());
              },
              // The factory chain's five modules hold slots 0 to 4.
              [](Control& c) { c.setSelectAlgor(5, 5, 0x105); }},
        Write{"RemoveModule", [](auto&, Control& c) { return c.changeEffectChain(1, -1, 0, 0); },
              [](const VirtualDeviceState& s) { EXPECT_NE(item(current(s).slot.effectSlotSequence, 1), 1); }},
        Write{"MoveModule", [](auto&, Control& c) { return c.changeEffectChain(0, 2, -1, -1); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).slot.effectSlotSequence, 2), 0); }},
        Write{"ChangeAlgorithm", [](auto&, Control& c) { return c.changeAlgro(2, 2, 0x102); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).slot.effectSlotAlgro, 2), 0x102); },
              [](Control& c) { c.setSelectAlgor(2, 2, 0x102); }},
        Write{"EffectSwitchOff", [](auto&, Control& c) { return c.effectSwitch(1, false); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).slot.effectSlotState, 1), 0); }},
        Write{"ParameterOfTheSelectedSlot", [](auto&, Control& c) { return c.algKnobChangeValue(3, 2.5); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).scene.paramValues, 16 + 3), 2.5); }},
        Write{"PresetVolume", [](auto&, Control& c) { return c.setPresetVol(80); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(current(s).scene.presetVol, 80); }},
        Write{"PresetTempo", [](auto&, Control& c) { return c.setPresetBPM(140); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(current(s).scene.presetBpm, 140); }},
        Write{"ExpressionTarget", [](auto&, Control& c) { return c.setExpTarget(1, 2, 0, 3); },
              [](const VirtualDeviceState& s) {
                // Three entries per expression target: row 1, column 2 gives index 1 * 3 + 2 = 5.
                EXPECT_EQ(item(current(s).exp.expTargetAlgorObjectList, 1 * 3 + 2), 0);
                EXPECT_EQ(item(current(s).exp.expTargetAlgorEffectNum, 1 * 3 + 2), 3);
              }},
        Write{"ExpressionMin", [](auto&, Control& c) { return c.setExpMinValue(2, 0, 12.5); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).exp.expTargetAlgorMin, 2 * 3), 12.5); }},
        Write{"ExpressionMax", [](auto&, Control& c) { return c.setExpMaxValue(0, 1, 75.0); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).exp.expTargetAlgorMax, 1), 75.0); }},
        Write{"CtrlSwitch", [](auto&, Control& c) { return c.setCtrlOnOff(2, 1, 1); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(item(current(s).ctrl.ctrlTargetSlot, 2 * 12 + 1), 1); }},
        Write{"RenameUserIr", [](auto&, Control& c) { return c.renameUserIr(3, QStringLiteral("Room")); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(text(s.irName(3)), "Room"); }},
        Write{"RenameUserClone", [](auto&, Control& c) { return c.renameUserClone(9, QStringLiteral("Amp")); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(text(s.cloneName(9)), "Amp"); }},
        Write{"MasterVolume", [](zr::Instance& i, auto&) { return setting(i, 0x300, 77); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x300), 77); }},
        Write{"MidiChannel", [](zr::Instance& i, auto&) { return setting(i, 0x6102, 9); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x6102), 9); }},
        Write{"MidiClockOut", [](zr::Instance& i, auto&) { return setting(i, 0x6400, 1); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x6400), 1); }},
        Write{"GlobalTempo", [](zr::Instance& i, auto&) { return setting(i, 0x2600, 133); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x2600), 133); }},
        Write{"DisplayMode", [](zr::Instance& i, auto&) { return setting(i, 0x1301, 2); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x1301), 2); }},
        Write{"DrumState", [](zr::Instance& i, auto&) { return setting(i, 0x8100, 1); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x8100), 1); }},
        Write{"DrumStyle", [](zr::Instance& i, auto&) { return setting(i, 0x8300, 4); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x8300), 4); }},
        Write{"DrumTempo", [](zr::Instance& i, auto&) { return setting(i, 0x8400, 96); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x8400), 96); }},
        Write{"DrumSync", [](zr::Instance& i, auto&) { return setting(i, 0x8500, 1); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x8500), 1); }},
        Write{"DrumVolume", [](zr::Instance& i, auto&) { return setting(i, 0x8600, 60); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.setting(0x8600), 60); }},
        Write{"EQValueOfAField", [](zr::Instance& i, auto&) { return eq(i).setEQValue(i, 16, 2500.0, true); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.eqValue(16), 2500.0F); }},
        Write{"EQValueWithoutAField", [](zr::Instance& i, auto&) { return eq(i).setEQValue(i, 4, 1.5, true); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.eqValue(4), 1.5F); }},
        Write{"EQSwitch", [](zr::Instance& i, auto&) { return eq(i).setEQSwitch(i, 1, true); },
              [](const VirtualDeviceState& s) { EXPECT_EQ(s.eqSwitch(), 1); }}),
    zr::test::CaseName());

// ---- preset switches from both sides ----------------------------------------------------

TEST_F(DeviceState, SwitchingPresetsFromTheAppDropsTheEditsAndLoadsTheDevicesPreset) {
  // The edit is confirmed as pushed and flagged before the switch, so a clear flag afterwards
  // shows the switch dropped it.
  ASSERT_TRUE(control().setPresetVol(90));
  advance(kSettleMs);
  EXPECT_EQ(control().currentPreset->edited, 1);
  ASSERT_TRUE(control().changeCurretIndex(7));
  advance(kSettleMs);
  EXPECT_EQ(device.snapshot().currentIndex(), 7);
  EXPECT_EQ(control().currentPreset->info.name, "Fusion Lead");
  EXPECT_EQ(control().currentPreset->edited, 0);
  expectPresetsMatchDevice();
  // Back to the first: its stored volume, not the dropped edit.
  ASSERT_TRUE(control().changeCurretIndex(0));
  advance(kSettleMs);
  // 50 is slot 0's stored volume; 90 here would mean the dropped edit came back.
  EXPECT_EQ(control().currentPreset->scene.presetVol, 50);
  expectPresetsMatchDevice();
}

TEST_F(DeviceState, SwitchingPastEitherEndWrapsOnBothSides) {
  // From index 0, -1 wraps to 239 on the device, and 240 then wraps back to 0, so each end of the
  // range is tested.
  ASSERT_TRUE(control().changeCurretIndex(-1));
  advance(kSettleMs);
  EXPECT_EQ(device.snapshot().currentIndex(), 239);
  expectPresetsMatchDevice();
  ASSERT_TRUE(control().changeCurretIndex(240));
  advance(kSettleMs);
  EXPECT_EQ(device.snapshot().currentIndex(), 0);
  expectPresetsMatchDevice();
}

TEST_F(DeviceState, APresetSelectedOnTheDeviceBecomesTheAppsCurrentPreset) {
  // Turning a parameter on the device first marks the preset as edited, so the select that follows
  // must clear that flag.
  device.turn(1, 0, 0.25F);
  advance(kSettleMs);
  ASSERT_EQ(control().currentPreset->edited, 1);
  device.select(42);
  advance(kSettleMs);
  EXPECT_EQ(control().currentPresetIndex, 42);
  EXPECT_EQ(control().currentPreset->info.name, "Acoustic Body 3");
  EXPECT_EQ(control().currentPreset->edited, 0);
  expectPresetsMatchDevice();
}

TEST_F(DeviceState, AParameterTurnedOnTheDeviceReachesTheCurrentPresetAndMarksItEdited) {
  device.turn(2, 5, 0.75F);
  advance(kSettleMs);
  // The device's turn reaches the model through its push alone; the app sent nothing.
  EXPECT_EQ(control().parameterValue(2, 5), 0.75);
  EXPECT_EQ(control().currentPreset->edited, 1);
  expectPresetsMatchDevice();
}

TEST_F(DeviceState, AnOverloadOnTheDeviceIsKept) {
  device.overload(1);
  advance(kSettleMs);
  EXPECT_EQ(control().overloadState, 1);
}

TEST_F(DeviceState, AFactoryResetOnTheDeviceReloadsEveryPresetAndSetting) {
  // A rename, a setting and a device-side selection are made first, so the reset must restore each
  // of them.
  ASSERT_TRUE(control().presetRename(4, QStringLiteral("Gone")));
  advance(kSettleMs);
  ASSERT_TRUE(setting(instance(), 0x300, 77));
  advance(kSettleMs);
  device.select(4);
  advance(kSettleMs);
  device.factoryReset();
  // Three seconds of virtual time cover the reset's progress and the reload that follows it.
  advance(3'000);
  // Exactly one reset dialog was shown, and openDialogs at 0 shows it was dismissed.
  EXPECT_EQ(loadingDialogs, std::vector<QString>({QStringLiteral("Factory Reset")}));
  EXPECT_EQ(openDialogs, 0);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(control().presetList[4].name, "Blues Drive");
  expectPresetsMatchDevice();
  const AppModels reloaded = models();
  ASSERT_TRUE(load());
  expectSameModels(models(), reloaded);
}

// ---- paste -----------------------------------------------------------------------------

TEST_F(DeviceState, APastedModuleArrivesWithItsValuesAndEndsItsWait) {
  const std::vector<double> values = pastedValues();
  // The future ends only when the device answers the paste; that answer is what ends the wait.
  const auto paste = control().pasteEffectChain(-1, 3, 3, 0x103, values);
  advance(kSettleMs);
  ASSERT_TRUE(paste.isDone());
  EXPECT_TRUE(paste.outcome()->ok());
  const ZrModelPreset onDevice = current(device.snapshot());
  const int slot = item(onDevice.slot.effectSlotSequence, 3);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(item(onDevice.slot.effectSlotModule, static_cast<std::size_t>(slot)), 3);
  // All sixteen values come back for that slot, including the ones left at 0.
  EXPECT_EQ(control().getAlgParams(slot), values);
  expectPresetsMatchDevice();
}

// ---- export, file, import elsewhere -------------------------------------------------------

struct PresetTransfer : DeviceState {
  // Removed with its files when the fixture is destroyed, so each test writes into a fresh
  // directory.
  QTemporaryDir files;
  // The block list the device exports for preset `index`.
  std::optional<Bytes> exported(int index) {
    std::optional<Bytes> data;
    // The subscription lives only until this function returns, so the handler never outlives the
    // captured data.
    const zr::Subscription s = instance().eventBus().on<ZrPresetExportEvent>([&](const ZrPresetExportEvent& e) {
      // Exports of other indexes are ignored; without an export for this index, the function
      // returns an empty optional.
      if (e.index == index) data = e.data;
    });
    EXPECT_TRUE(control().requestPresetExportWithIndex(index));
    advance(kSettleMs);
    return data;
  }
  QString exportToFile(int index) {
    const auto data = exported(index);
    EXPECT_TRUE(data.has_value());
    // Names the file from the preset's name and number, inside the temporary directory.
    const QString path = getSaveFileWithSavePath(files.path(), control().getPresetNameWithPresetNumber(index));
    EXPECT_TRUE(exportPresetToFilePath(instance(), path, data.value_or(Bytes{})));
    return path;
  }
  QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
};

TEST_F(PresetTransfer, AnExportImportedElsewhereGivesTheSameBytesAndTheSameFile) {
  // The rename gives slot 3 a name no factory preset has, so finding it at 17 shows the import's
  // bytes arrived.
  ASSERT_TRUE(control().presetRename(3, QStringLiteral("Travel")));
  advance(kSettleMs);
  const QString first = exportToFile(3);
  // The export event carries the device's stored bytes unchanged.
  EXPECT_EQ(exported(3), device.snapshot().storedPreset(3).bytes());
  ASSERT_TRUE(control().importPreset(first, 17));
  advance(kSettleMs);
  EXPECT_EQ(device.snapshot().storedPreset(17).bytes(), device.snapshot().storedPreset(3).bytes());
  EXPECT_EQ(control().presetList[17].name, "Travel");
  expectPresetsMatchDevice();
  // Out again from the new slot: the file's bytes are the first file's.
  EXPECT_EQ(fileBytes(exportToFile(17)), fileBytes(first));
}

TEST_F(PresetTransfer, APresetOfAnotherShapeTravelsByteForByte) {
  // Blocks the device does not write itself (another header, texts it
  // does not read) must survive the trip.
  const Bytes foreign = zr::test::PresetBlockListBuilder::complete();
  const QString path = files.filePath("foreign.prst");
  // Written with the same call that writes an exported preset, so the import reads a file made the
  // application's way.
  ASSERT_TRUE(exportPresetToFilePath(instance(), path, foreign));
  ASSERT_TRUE(control().importPreset(path, 30));
  advance(kSettleMs);
  EXPECT_EQ(device.snapshot().storedPreset(30).bytes(), foreign);
  // Exported again from the device, the foreign blocks come back as they were imported.
  EXPECT_EQ(exported(30), foreign);
  expectPresetsMatchDevice();
}

TEST_F(PresetTransfer, ImportingOverTheCurrentPresetMakesTheAppReadIt) {
  const QString path = exportToFile(8);
  ASSERT_TRUE(control().importPreset(path, 0));
  advance(kSettleMs);
  EXPECT_EQ(control().currentPresetIndex, 0);
  // Slot 8's name, exported above; the app read the current preset again after the import
  // overwrote it.
  EXPECT_EQ(control().currentPreset->info.name, "Folk Strum");
  expectPresetsMatchDevice();
}

TEST_F(PresetTransfer, AnImportTheDeviceNeverAcknowledgesFailsItsWaitAndLeavesNothingBehind) {
  const QString path = exportToFile(8);
  // Silences every answer on the export address, whatever its type, so the import is never
  // acknowledged.
  device.addFault(ScriptedFault::silent({Control::kPresetExportAddress, std::nullopt}));
  const std::size_t before = listeners();
  // The wait is registered before the import is sent, so an acknowledgement could not arrive
  // before anything listens.
  const auto ack = control().waitForResult(Control::kOperationAddress, ZrDeviceWaits::kReplyTimeoutMs);
  ASSERT_TRUE(control().importPreset(path, 12));
  // Not done 10 ms before the time-out and done on it, which pins the failure to the time-out
  // itself.
  advance(ZrDeviceWaits::kReplyTimeoutMs - 10);
  EXPECT_FALSE(ack.isDone());
  advance(10);
  ASSERT_TRUE(ack.isDone());
  EXPECT_EQ(ack.outcome()->error->cause, zr::FutureError::Cause::timedOut);
  EXPECT_EQ(listeners(), before);
  EXPECT_EQ(pendingWaits(), 0u);
  // The device took it all the same: a load shows what it holds.
  ASSERT_TRUE(load());
  expectPresetsMatchDevice();
  EXPECT_EQ(control().presetList[12].name, "Folk Strum");
}

// ---- each wait's silence and time-out ----------------------------------------------------

struct Wait {
  const char* what;
  // The request whose answer a fault holds back, matched by address and, if set, type.
  MessageMatch request;
  qint64 timeoutMs;
  // Starts the wait under test and returns its future.
  std::function<zr::Future<zr::Done>(Control&)> start;
};
void PrintTo(const Wait& c, std::ostream* os) { *os << c.what; }

struct TimedWaits : ::testing::WithParamInterface<Wait>, DeviceState {};

TEST_P(TimedWaits, FailAtTheirTimeOutOnSilenceLeavingNoListener) {
  const Wait& w = GetParam();
  const std::size_t before = listeners();
  // The fault is added before the request is sent, so the first answer is already held back.
  device.addFault(ScriptedFault::silent(w.request));
  const auto wait = w.start(control());
  // For a time-out T, checks that the wait is open at T − 10 and failed at T.
  advance(static_cast<int>(w.timeoutMs) - 10);
  EXPECT_FALSE(wait.isDone());
  advance(10);
  ASSERT_TRUE(wait.isDone());
  EXPECT_EQ(wait.outcome()->error->cause, zr::FutureError::Cause::timedOut);
  EXPECT_EQ(listeners(), before);
  EXPECT_EQ(pendingWaits(), 0u);
}

TEST_P(TimedWaits, EndOnAnAnswerLateButInsideTheirTimeOut) {
  const Wait& w = GetParam();
  // The answer comes at T − 500; the check at T − 600 shows the wait still open, and by T it has
  // ended well.
  device.addFault(ScriptedFault::late(w.request, w.timeoutMs - 500));
  const auto wait = w.start(control());
  advance(static_cast<int>(w.timeoutMs) - 600);
  EXPECT_FALSE(wait.isDone());
  advance(600);
  ASSERT_TRUE(wait.isDone());
  EXPECT_TRUE(wait.outcome()->ok());
}

TEST_P(TimedWaits, IgnoreAnAnswerAfterTheirTimeOutAndStillMatchTheDevice) {
  const Wait& w = GetParam();
  const std::size_t before = listeners();
  // The answer comes at T + 1,000, after the wait failed at T; the clock runs to T + 2,000 so that
  // answer is handled.
  device.addFault(ScriptedFault::late(w.request, w.timeoutMs + 1'000));
  const auto wait = w.start(control());
  advance(static_cast<int>(w.timeoutMs) + 2'000);
  ASSERT_TRUE(wait.isDone());
  EXPECT_EQ(wait.outcome()->error->cause, zr::FutureError::Cause::timedOut);
  EXPECT_EQ(listeners(), before);
  // The late answer may update the models, but they must still equal the device.
  expectPresetsMatchDevice();
}


INSTANTIATE_TEST_SUITE_P(
    Cases, TimedWaits,
    ::testing::Values(
        Wait{"PresetList", kListRequest, ZrDeviceWaits::kPresetListTimeoutMs,
             [](Control& c) { return c.startLoadPresetList(); }},
        Wait{"CurrentPreset", {Control::kPresetValueAddress, Control::kCurrentPreset}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.requestCurretPerset(true); }},
        Wait{"EditedFlag", {Control::kGlobalValueAddress, Control::kEditedType}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.checkPresetIfModified(); }},
        Wait{"UserIrList", {Control::kUserIRListAddress, std::nullopt}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.requestUserIrList(true); }},
        Wait{"UserCloneList", {Control::kUserCloneListAddress, std::nullopt}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.requestUserCloneList(true); }},
        Wait{"GlobalData", {Control::kGlobalDataAddress, std::nullopt}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.requestGlobalData(); }},
        Wait{"DrumData", {Control::kDrumDataAddress, std::nullopt}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.requestDrumData(); }},
        Wait{"GlobalEQ", {Control::kGlobalEQAddress, std::nullopt}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.requestGlobalEQ(); }},
        Wait{"Paste", {Control::kPresetValueAddress, Control::kChainPaste}, ZrDeviceWaits::kReplyTimeoutMs,
             [](Control& c) { return c.pasteEffectChain(-1, 3, 3, 0x103, pastedValues()); }}),
    zr::test::CaseName());

TEST_F(DeviceState, AFactoryResetThatNeverEndsClosesItsDialogAtSixtySecondsAndWarns) {
  // Only the progress push is sent, with no device reset behind it, so nothing ever reports the
  // reset's end.
  midi.push(resetProgress(ZrReplyParser::kResetStarted));
  // 100 ms before the reset's time-out the dialog is open and no warning is shown; 100 ms after,
  // both have changed.
  advance(ZrDeviceWaits::kFactoryResetTimeoutMs - 100);
  EXPECT_EQ(openDialogs, 1);
  EXPECT_TRUE(warnings.empty());
  advance(200);
  EXPECT_EQ(openDialogs, 0);
  EXPECT_EQ(warnings, std::vector<QString>({QStringLiteral("Data transfer timeout. Please try again.")}));
}

TEST_F(DeviceState, AFactoryResetWhoseReloadGoesUnansweredWarnsAtTheListsTimeOut) {
  // The reset itself goes through; only the list read that follows it goes unanswered.
  device.addFault(ScriptedFault::silent(kListRequest));
  device.factoryReset();
  // Times are counted from the reset, so the warning must come between the list's time-out minus
  // 500 and plus 500.
  advance(static_cast<int>(ZrDeviceWaits::kPresetListTimeoutMs) - 500);
  EXPECT_EQ(openDialogs, 0);
  EXPECT_TRUE(warnings.empty());
  advance(1'000);
  EXPECT_EQ(warnings, std::vector<QString>({QStringLiteral("Data transfer timeout. Please try again.")}));
  EXPECT_EQ(pendingWaits(), 0u);
}

TEST_F(DeviceState, AnUnplugDuringAFactoryResetClosesItsDialogAndWarnsOfNothing) {
  midi.push(resetProgress(ZrReplyParser::kResetStarted));
  advance(kSettleMs);
  EXPECT_EQ(openDialogs, 1);
  // The unplug comes while the reset's dialog is open.
  midi.unplugDevice();
  // Runs past the reset's time-out, so a warning would have shown had the unplug not ended the
  // wait.
  advance(static_cast<int>(ZrDeviceWaits::kFactoryResetTimeoutMs) + 1'000);
  EXPECT_EQ(openDialogs, 0);
  EXPECT_TRUE(warnings.empty());
}

// A setting changes in the model when the device's push arrives, however
// late; a push cut short changes nothing.
TEST_F(DeviceState, ASettingFollowsItsPushLateOrNotAtAllWhenItIsCut) {
  const MessageMatch settingWrite{GlobalDataStruct::kSettingAddress, 0x300};
  // The device's push for this setting is held back 3,000 ms.
  device.addFault(ScriptedFault::late(settingWrite, 3'000));
  ASSERT_TRUE(setting(instance(), 0x300, 77));
  advance(2'000);
  // At 2,000 ms the model still holds its old value, since it follows the push and not the write
  // it sent; at 4,000 ms the push has arrived.
  EXPECT_NE(instance().singletons().get<GlobalDataStruct>().globalDataDevice.masterVol, 77);
  advance(2'000);
  EXPECT_EQ(instance().singletons().get<GlobalDataStruct>().globalDataDevice.masterVol, 77);

  // This push is cut to 6 bytes, so the device takes the value but the model must ignore the short
  // push.
  device.addFault(ScriptedFault::truncated(settingWrite, 6));
  ASSERT_TRUE(setting(instance(), 0x300, 12));
  advance(kSettleMs);
  EXPECT_EQ(device.snapshot().setting(0x300), 12);
  EXPECT_EQ(instance().singletons().get<GlobalDataStruct>().globalDataDevice.masterVol, 77);
  // The next load puts the model right.
  ASSERT_TRUE(load());
  // The reload reads 12 from the device, the value the cut push did not deliver.
  EXPECT_EQ(instance().singletons().get<GlobalDataStruct>().globalDataDevice.masterVol, 12);
}

// ---- damaged replies ----------------------------------------------------------------------

struct Damage {
  const char* what;
  ScriptedFault fault;
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.what; }

struct DamagedReplies : ::testing::WithParamInterface<Damage>, DeviceState {};

// A damaged answer to the current preset's read: the preset the app holds
// stays whole, the wait ends (a short reply still names its address) or
// fails at its time-out, and the next clean read puts things right.
TEST_P(DamagedReplies, LeaveTheCurrentPresetWholeAndACleanReadRepairsIt) {
  // Slot 0 is the current preset; giving it a new name makes a read that got through tell itself
  // apart from the app's old copy.
  device.edit([](VirtualDeviceState& s) { s.setStoredPreset(0, zr::virt::VirtualPreset::factory("Fresh")); });
  const ZrModelPreset before = *control().currentPreset;
  device.addFault(GetParam().fault);
  const auto wait = control().requestCurretPerset(true);
  // Runs past the reply time-out, so the wait has ended whether the damaged answer ended it or the
  // time-out did.
  advance(ZrDeviceWaits::kReplyTimeoutMs + 100);
  ASSERT_TRUE(wait.isDone());
  // The app's preset is still the one held before the request, not a partial read of the damaged
  // answer.
  expectSamePreset(*control().currentPreset, before);
  EXPECT_EQ(pendingWaits(), 0u);
  ASSERT_TRUE(load());
  EXPECT_EQ(control().currentPreset->info.name, "Fresh");
  expectPresetsMatchDevice();
}

// The preset's data sent with one wire fault.
ScriptedFault onWire(const std::function<void(zr::virt::ReplyFaults&)>& set) {
  // Starts from default faults and lets the caller set one; every case built here targets the
  // preset data address.
  zr::virt::ReplyFaults faults;
  set(faults);
  // Matches every type on the preset data address.
  return ScriptedFault::onWire({Control::kPresetDataAddress, std::nullopt}, faults);
}

constexpr MessageMatch kCurrentRequest{Control::kPresetValueAddress, Control::kCurrentPreset};
constexpr MessageMatch kPresetData{Control::kPresetDataAddress, std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedReplies,
    ::testing::Values(Damage{"TruncatedPreset", ScriptedFault::truncated(kPresetData, 40)},
                      Damage{"PresetWithoutItsIndex", ScriptedFault::truncated(kPresetData, 2)},
                      Damage{"DroppedChunk", onWire([](zr::virt::ReplyFaults& f) { f.dropChunk = 0; })},
                      Damage{"CutChunk", onWire([](zr::virt::ReplyFaults& f) { f.truncateChunk = 0; })},
                      Damage{"BodyNotValidLzo", onWire([](zr::virt::ReplyFaults& f) { f.corruptBody = true; })},
                      Damage{"WrongLength", onWire([](zr::virt::ReplyFaults& f) { f.lengthField = 3; })},
                      Damage{"SelectionAnswerCut", ScriptedFault::truncated(kCurrentRequest, 6)}),
    zr::test::CaseName());

// The device's checksums are not trusted: a chunk whose checksum is wrong
// but whose bytes are whole is read all the same.
TEST_F(DeviceState, AChunkWithAWrongChecksumIsStillRead) {
  // Only the checksum of chunk 0 is wrong; the bytes are whole.
  device.edit([](VirtualDeviceState& s) { s.setStoredPreset(0, zr::virt::VirtualPreset::factory("Fresh")); });
  device.addFault(onWire([](zr::virt::ReplyFaults& f) { f.corruptChecksum = 0; }));
  const auto wait = control().requestCurretPerset(true);
  advance(kSettleMs);
  ASSERT_TRUE(wait.isDone());
  EXPECT_TRUE(wait.outcome()->ok());
  EXPECT_EQ(control().currentPreset->info.name, "Fresh");
}

// Nothing is read from the cut answer; its wait ends at once, and the
// list is read again until it comes whole.
TEST_F(DeviceState, ATruncatedPresetListEndsItsWaitAndTheListIsReadAgain) {
  const AppModels loaded = models();
  device.edit([](VirtualDeviceState& s) { s.setStoredPreset(5, zr::virt::VirtualPreset::factory("Later")); });
  // The list's answer is cut to 100 bytes.
  device.addFault(ScriptedFault::truncated(kListRequest, 100));
  const auto wait = control().startLoadPresetList();
  // Steps 10 ms at a time to see the wait end soon after the cut answer, without waiting out its
  // time-out.
  for (int t = 0; t < kSettleMs && !wait.isDone(); t += 10) advance(10);
  ASSERT_TRUE(wait.isDone());
  EXPECT_FALSE(wait.outcome()->ok());
  // The cut answer left the list exactly as loaded; slot 5's new name is not yet shown.
  EXPECT_EQ(control().presetList, loaded.presetList);
  // A second settle is long enough for the next list read, which now comes back whole.
  advance(kSettleMs);
  EXPECT_EQ(control().presetList[5].name, "Later");
  EXPECT_TRUE(control().listInStep());
}

// ---- unplugged in the middle -----------------------------------------------------------------

TEST_F(DeviceState, AnUnplugDuringTheLoadEndsItCancelledAndLeavesNothingBehind) {
  const std::size_t before = listeners();
  // Holds the IR list's answer back 2,000 ms, so the unplug lands while the load waits on that
  // step.
  device.addFault(ScriptedFault::late({Control::kUserIRListAddress, std::nullopt}, 2'000));
  const auto run = zrRunLoadSequence(zrDeviceStateSteps(instance()));
  advance(kSettleMs);
  EXPECT_FALSE(run.isDone());
  midi.unplugDevice();
  advance(3'000);
  ASSERT_TRUE(run.isDone());
  // Cancelled, not timed out: the unplug ends the run before the IR list's time-out.
  EXPECT_EQ(run.outcome()->error->cause, zr::FutureError::Cause::cancelled);
  EXPECT_EQ(pendingWaits(), 0u);
  // At most as many listeners as before; the unplug may also drop listeners the connection held.
  EXPECT_LE(listeners(), before);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(DeviceState, AnUnplugDuringAPasteEndsItsWaitAndTheNextConnectionStartsFresh) {
  // The paste is never answered, so its wait can only end through the unplug or its time-out.
  device.addFault(ScriptedFault::silent({Control::kPresetValueAddress, Control::kChainPaste}));
  const auto paste = control().pasteEffectChain(-1, 4, 3, 0x103, {0.5});
  advance(kSettleMs);
  midi.unplugDevice();
  advance(3'000);
  ASSERT_TRUE(paste.isDone());
  // Cancelled by the unplug, inside the three seconds that follow it.
  EXPECT_EQ(paste.outcome()->error->cause, zr::FutureError::Cause::cancelled);
  EXPECT_EQ(pendingWaits(), 0u);
  midi.plugDevice();
  // Two watch periods give the device manager time to see the device again before the new load.
  advance(static_cast<int>(ZrDeviceManager::kWatchPeriodMs) * 2);
  ASSERT_TRUE(load());
  expectPresetsMatchDevice();
}

}  // namespace

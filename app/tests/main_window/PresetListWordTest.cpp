// The device's word decides: a switch, a save or a paste the device never
// got is not taken as done, and an edit made on the unit while a question,
// a sheet or a held key waits is never dropped without a question about it.
// Through the real list widget, its questions and the preset strip, the
// real library and the virtual device's faults.

#include <QTest>

#include "../support/CaseName.h"
#include "ListFaultsFixture.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrCommonHelpers.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/dialog_helper/ui/BusyCover.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/common/ui/ZrTextField.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;
using zr::virt::MessageMatch;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;

const MessageMatch kSwitch{Control::kPresetValueAddress, static_cast<uint32_t>(Control::kCurrentPreset)};
const MessageMatch kSave{Control::kSaveAddress, std::nullopt};
const MessageMatch kCopy{Control::kCopyAddress, std::nullopt};

// Long enough for an answer to be overdue and the device to be read back.
constexpr int kReadBackMs = 10'000;

class DevicesWord : public ListFaults {
 protected:
  // Lets `ms` pass; whether `text` was on show as a toast at some moment.
  bool toastDuring(const char* text, int ms) {
    bool seen = false;
    for (int t = 0; t < ms; t += 50) {
      const ToastWidget* toast = Toast::current(instance());
      seen = seen || (toast != nullptr && toast->message() == QLatin1String(text));
      advance(50);
    }
    return seen;
  }
  // The device's stored name of the preset at `row` of its list.
  QString deviceNameAt(int row) { return nameOf(device().snapshot().storedPreset(row)); }
};

// ---- a write the device never got ---------------------------------------------------------------

// The click's switch is lost on its way in. The window waits for the
// device's word, reads back the preset it plays and shows that one; the
// unit's knob then edits it, and the next click's question, answered with
// Continue, stores those edits where they belong, over no other preset.
TEST_F(DevicesWord, ASwitchTheDeviceNeverGotLeavesTheWindowOnThePresetItPlays) {
  const int& warnings = countWarnings();
  device().addFault(ScriptedFault::unheard(kSwitch));
  const int32_t playing = devicePlays();
  const int32_t clicked = drawnNumber(5);
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  clickRow(5);
  advance(kReadBackMs);
  ASSERT_EQ(devicePlays(), playing);
  EXPECT_EQ(markedNumber(), playing);
  EXPECT_EQ(warnings, 1) << "the lost switch was not told";

  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  clickRow(7);
  ASSERT_NE(saveQuestion(), nullptr);
  ASSERT_NO_FATAL_FAILURE(press("confirm"));
  advance(3000);
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves()[0].number, playing);
  expectOnlyChanged(before, {playing});
  EXPECT_NE(storedPreset(clicked).bytes(), storedPreset(playing).bytes());
}

// The save of the click's question is lost on its way in: the edits are
// not taken as stored, the switch does not drop them, the user is told and
// asked again.
TEST_F(DevicesWord, ASaveTheDeviceNeverGotKeepsTheEditsAndAsksAgain) {
  const int& warnings = countWarnings();
  device().addFault(ScriptedFault::unheard(kSave));
  const int32_t playing = devicePlays();
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  clickRow(4);
  ASSERT_NE(saveQuestion(), nullptr);
  ASSERT_NO_FATAL_FAILURE(press("confirm"));
  advance(kReadBackMs);

  EXPECT_TRUE(saves().empty());
  EXPECT_EQ(devicePlays(), playing);
  EXPECT_TRUE(device().snapshot().edited()) << "the edits were dropped";
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(model().currentPreset->edited, 1) << "shown as saved";
  EXPECT_EQ(warnings, 1);
  EXPECT_NE(saveQuestion(), nullptr) << "the switch went on without asking";
}

// The paste is lost on its way in: no success is told, and the row shows
// the preset the device still holds.
TEST_F(DevicesWord, APasteTheDeviceNeverGotIsNotToldAsDoneAndTheRowShowsTheDevicesPreset) {
  const int& warnings = countWarnings();
  device().addFault(ScriptedFault::unheard(kCopy));
  ASSERT_NO_FATAL_FAILURE(menuOnRow(1, "Copy"));
  const QString held = deviceNameAt(5);
  ASSERT_NE(held, deviceNameAt(1));
  ASSERT_NO_FATAL_FAILURE(menuOnRow(5, "Paste"));
  ASSERT_NO_FATAL_FAILURE(press("confirm"));

  EXPECT_FALSE(toastDuring("Paste Success", kReadBackMs));
  EXPECT_EQ(deviceNameAt(5), held);
  EXPECT_EQ(model().presetList[5].name, held);
  EXPECT_EQ(drawnRow(5)->props().name, held);
  EXPECT_EQ(warnings, 1);
}

// A paste the device took, but whose echo is lost: read back, it is told
// as done.
TEST_F(DevicesWord, APasteWhoseEchoIsLostIsToldOnceReadBack) {
  const int& warnings = countWarnings();
  device().addFault(ScriptedFault::silent(kCopy));
  ASSERT_NO_FATAL_FAILURE(menuOnRow(1, "Copy"));
  ASSERT_NO_FATAL_FAILURE(menuOnRow(5, "Paste"));
  ASSERT_NO_FATAL_FAILURE(press("confirm"));

  EXPECT_TRUE(toastDuring("Paste Success", kReadBackMs));
  EXPECT_EQ(deviceNameAt(5), deviceNameAt(1));
  EXPECT_EQ(model().presetList[5].name, deviceNameAt(1));
  EXPECT_EQ(warnings, 0);
}

// A rename's style waits for the device's answer to the name, which comes
// within a few ticks of the cable: the window is not dimmed for that.
TEST_F(DevicesWord, ARenamesStyleWaitsForTheNamesAnswerWithoutDimmingTheWindow) {
  const int32_t renamed = drawnNumber(4);
  drawnRow(4)->rename();
  advance(500);
  zr::Route* sheet = topDialog(*shown.navigator);
  ASSERT_NE(sheet, nullptr);
  sheet->content()->findChild<ZrTextField*>(QStringLiteral("name"))->setText(QStringLiteral("Night Drive"));
  sheet->content()->findChild<ZrTextField*>(QStringLiteral("style"))->setText(QStringLiteral("Blues"));
  QTest::mouseClick(sheet->content()->findChild<QAbstractButton*>(QStringLiteral("ok")), Qt::LeftButton);
  bool dimmed = false;
  for (int t = 0; t < 1000; t += 10) {
    zr::Route* top = topDialog(*shown.navigator);
    dimmed = dimmed || (top != nullptr && qobject_cast<BusyCover*>(top->content()) != nullptr);
    advance(10);
  }
  EXPECT_FALSE(dimmed);
  const zr::virt::VirtualPreset stored = storedPreset(renamed);
  EXPECT_EQ(nameOf(stored), QStringLiteral("Night Drive"));
  EXPECT_EQ(getDataString(ZrBytes(stored.styleField())), QStringLiteral("Blues"));
}

// ---- edits made on the unit while a question waits ----------------------------------------------

enum class AskedOn { TheClicksQuestion, TheArrowsQuestion, TheWaitingSwitchsQuestion };
enum class WordAnswer { Cancel, Continue };

struct UnitEdits {
  const char* what;
  AskedOn asked;
  WordAnswer answer;
};

void PrintTo(const UnitEdits& c, std::ostream* out) { *out << c.what; }

class EditsOnTheUnit : public DevicesWord, public ::testing::WithParamInterface<UnitEdits> {
 protected:
  // Opens the question about the edited preset the device plays.
  void ask(AskedOn asked) {
    switch (asked) {
      case AskedOn::TheClicksQuestion:
        ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
        clickRow(6);
        break;
      case AskedOn::TheArrowsQuestion:
        ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
        pressKey(Qt::Key_Down);
        break;
      case AskedOn::TheWaitingSwitchsQuestion:
        // A click waits behind a move the device made without a word; the
        // preset is edited meanwhile, so the switch asks first.
        device().addFault(ScriptedFault::silent(kMove));
        dragRow(5, 0);
        advance(kLibraryFlushMs);
        clickRow(6);
        advance(100);
        ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
        break;
    }
    ASSERT_NE(untilSaveQuestion(30'000), nullptr);
  }
};

// Under the question about preset A the guitarist steps to B on the unit
// and turns a knob. Neither answer drops B's edits unasked, and A's answer
// is not applied to B: nothing is saved, and the window asks about B.
TEST_P(EditsOnTheUnit, AreNotDroppedByTheAnswerToAQuestionAboutAnotherPreset) {
  const UnitEdits& c = GetParam();
  const int& warnings = countWarnings();
  ASSERT_NO_FATAL_FAILURE(ask(c.asked));
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  device().select(9);
  advance(300);
  device().turn(0, 1, 0.25F);
  advance(300);
  const int32_t unitsPreset = devicePlays();
  ASSERT_TRUE(device().snapshot().edited());
  const std::int64_t copy = device().snapshot().workingCopy();

  ASSERT_NO_FATAL_FAILURE(press(c.answer == WordAnswer::Continue ? "confirm" : "cancel"));
  advance(3000);
  EXPECT_EQ(devicePlays(), unitsPreset);
  EXPECT_EQ(device().snapshot().workingCopy(), copy) << "the unit's edits were dropped";
  EXPECT_TRUE(saves().empty()) << "the answer about another preset was applied";
  expectOnlyChanged(before, {});
  EXPECT_NE(saveQuestion(), nullptr) << "nobody was asked about the unit's edits";
  EXPECT_EQ(warnings, c.answer == WordAnswer::Continue ? 1 : 0);
  if (c.answer == WordAnswer::Continue) {
    ASSERT_EQ(warningTexts.size(), 1u);
    EXPECT_EQ(warningTexts[0], QLatin1String(kNotSavedText));
  }

  // That question is about B: Continue stores B's edits into B.
  ASSERT_NO_FATAL_FAILURE(press("confirm"));
  advance(3000);
  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves()[0].number, unitsPreset);
  EXPECT_EQ(saves()[0].workingCopy, copy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditsOnTheUnit,
    ::testing::Values(UnitEdits{"TheClicksQuestionCancelled", AskedOn::TheClicksQuestion, WordAnswer::Cancel},
                      UnitEdits{"TheClicksQuestionContinued", AskedOn::TheClicksQuestion, WordAnswer::Continue},
                      UnitEdits{"TheArrowsQuestionCancelled", AskedOn::TheArrowsQuestion, WordAnswer::Cancel},
                      UnitEdits{"TheArrowsQuestionContinued", AskedOn::TheArrowsQuestion, WordAnswer::Continue},
                      UnitEdits{"TheWaitingSwitchsQuestionCancelled", AskedOn::TheWaitingSwitchsQuestion,
                                WordAnswer::Cancel},
                      UnitEdits{"TheWaitingSwitchsQuestionContinued", AskedOn::TheWaitingSwitchsQuestion,
                                WordAnswer::Continue}),
    CaseName{});

// An arrow key held while the unit's knob edits the preset it plays: the
// release asks before the switch would drop the edits.
TEST_F(DevicesWord, AnArrowHeldWhileTheUnitsKnobTurnsAsksAtItsRelease) {
  const int32_t playing = devicePlays();
  pressKey(Qt::Key_Down, false);
  advance(100);
  device().turn(0, 1, 0.25F);
  advance(300);
  const std::int64_t copy = device().snapshot().workingCopy();
  releaseKey(Qt::Key_Down);
  advance(1000);
  EXPECT_EQ(devicePlays(), playing);
  EXPECT_EQ(device().snapshot().workingCopy(), copy) << "the unit's edits were dropped";
  ASSERT_NE(saveQuestion(), nullptr);

  ASSERT_NO_FATAL_FAILURE(press("cancel"));
  advance(1000);
  EXPECT_NE(devicePlays(), playing) << "the switch the user let drop the edits did not go";
}

// ---- Save As and an unplug ----------------------------------------------------------------------

// Save As's save is taken; the unplug is noticed before its slot is
// selected: nothing is built again for the gone device, nothing is told.
TEST_F(DevicesWord, AnUnplugUnderSaveAsTellsNothingAndBuildsNoDataModel) {
  const int& warnings = countWarnings();
  auto* strip = static_cast<ZrPresetSettingWidget*>(page->presetStrip());
  QTest::mouseClick(&strip->saveAsButton(), Qt::LeftButton);
  advance(300);
  QAbstractButton* save = dialogButton(strip->saveDialog(), "save");
  ASSERT_NE(save, nullptr);
  bool refreshed = false;
  zr::Subscription refresh = instance().eventBus().on<QString>(
      [&](const QString& text) { refreshed = refreshed || text == QLatin1String(ZrPresetSettingWidget::kRefreshText); });
  QTest::mouseClick(save, Qt::LeftButton);
  for (int t = 0; t < 1000 && !refreshed; t += 10) advance(10);
  ASSERT_TRUE(refreshed) << "the device's word on the save never came";
  // Noticed as the device watch notices it, before the slot is selected.
  harness.midi.unplugDevice();
  ZrDeviceManager& devices = ZrDeviceManager::of(instance());
  devices.disConnectDevice(devices.getCurrentDevice());
  advance(2000);
  ASSERT_EQ(ZrDeviceManager::of(instance()).getCurrentDevice(), nullptr);
  EXPECT_EQ(instance().singletons().find<ZrModelPresetControl>(), nullptr);
  EXPECT_EQ(warnings, 0);
}

}  // namespace
}  // namespace zr::test

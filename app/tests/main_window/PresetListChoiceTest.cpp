// Every action names the preset the user saw: on the rows the list view
// draws, through questions and sheets left open while the list is read
// again, through the device's own preset change while a move's echo is
// lost, and through saves and reads that wait. All through the virtual
// device's fault injection, the real library and the window's own widgets.

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "../support/CaseName.h"
#include "ListFaultsFixture.h"
#include "common/file_select/file_select.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrPrstDecoder.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "virtual/VirtualDeviceState.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;
using zr::virt::VirtualPreset;

class ChosenPreset : public ListFaults {
 protected:
  // A move the device makes without a word, or never hears: either way the
  // window's list is a guess until the echo is overdue.
  void dragWithTheEcho(ScriptedFault lost) {
    device().addFault(lost);
    dragRow(5, 0);
    advance(kLibraryFlushMs);
  }
};

// ---- the list drawn is the list commands use --------------------------------------------------

// Two quick drags: the first one's echo is lost, the second waits under the
// cover. When the list has been read again the waiting move goes out: the
// rows are drawn again at that moment, and what the user does next on a
// row acts on the preset that row draws.
enum class OnADrawnRow { Click, Delete, Drag };

class DrawnList : public ChosenPreset, public ::testing::WithParamInterface<OnADrawnRow> {};

TEST_P(DrawnList, AWaitingMoveIsDrawnAsItGoesAndARowNamesThePresetItDraws) {
  dragWithTheEcho(ScriptedFault::silent(kMove));
  advance(500);
  dragRow(9, 2);
  ASSERT_EQ(model().listSync().waiting(), std::vector<QString>{QStringLiteral("move")});
  for (int t = 0; t < 30'000 && !model().listSync().waiting().empty(); t += 100) advance(100);
  ASSERT_TRUE(model().listSync().waiting().empty());
  // Nothing else has run yet: every row drawn is the list's.
  for (int i = 0; i < VirtualDeviceState::kPresetCount; ++i) {
    ZrPresetItem* row = panel().rowAt(i);
    if (row == nullptr) continue;
    const ZrPresetListModel& listed = model().presetList[static_cast<std::size_t>(row->props().index)];
    EXPECT_EQ(row->props().pick.number, listed.number) << "row " << i;
    EXPECT_EQ(row->props().name, listed.name) << "row " << i;
  }

  const int32_t drawn = drawnNumber(3);
  std::vector<int32_t> listed = windowNumbers();
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  switch (GetParam()) {
    case OnADrawnRow::Click:
      clickRow(3);
      break;
    case OnADrawnRow::Delete:
      ASSERT_NO_FATAL_FAILURE(menuOnRow(3, "Delete"));
      ASSERT_NO_FATAL_FAILURE(press("confirm"));
      break;
    case OnADrawnRow::Drag:
      dragRow(3, 7);
      break;
  }
  ASSERT_TRUE(untilInStep());
  advance(4000);

  EXPECT_EQ(windowNumbers(), deviceNumbers());
  switch (GetParam()) {
    case OnADrawnRow::Click:
      EXPECT_EQ(devicePlays(), drawn);
      expectOnlyChanged(before, {});
      break;
    case OnADrawnRow::Delete:
      EXPECT_EQ(nameOf(storedPreset(drawn)), QLatin1String(VirtualDeviceState::kDeletedName));
      expectOnlyChanged(before, {drawn});
      break;
    case OnADrawnRow::Drag: {
      // The drawn preset moved, and no other.
      std::vector<int32_t> after = deviceNumbers();
      EXPECT_NE(std::find(after.begin(), after.end(), drawn) - after.begin(), 3);
      std::erase(after, drawn);
      std::erase(listed, drawn);
      EXPECT_EQ(after, listed);
      expectOnlyChanged(before, {});
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, DrawnList,
                         ::testing::Values(OnADrawnRow::Click, OnADrawnRow::Delete, OnADrawnRow::Drag),
                         [](const ::testing::TestParamInfo<OnADrawnRow>& info) {
                           switch (info.param) {
                             case OnADrawnRow::Click:
                               return "Click";
                             case OnADrawnRow::Delete:
                               return "DeleteFromTheMenu";
                             case OnADrawnRow::Drag:
                               return "Drag";
                           }
                           return "";
                         });

// ---- a question or sheet open across a read again -----------------------------------------------

class QuestionAcrossARead;

// Opened for the preset drawn at row 3 (and row 4, for ticked rows) while a
// drag's move never reached the device; answered once the list has been
// read again, when row 3 holds another preset.
struct OpenAcrossARead {
  const char* what;
  bool tickedRows;
  std::function<void(QuestionAcrossARead&)> open;
  std::function<void(QuestionAcrossARead&)> answer;
  // What the chosen preset holds afterwards, given the preset the command
  // brings (the copied one, the imported file's).
  std::function<bool(const VirtualPreset& after, const VirtualPreset& brought)> done;
};

class QuestionAcrossARead : public ChosenPreset, public ::testing::WithParamInterface<OpenAcrossARead> {
 public:
  static const std::vector<OpenAcrossARead>& cases();
  QTemporaryDir files;
  int32_t brought = -1;  // the preset a paste copies or an import's file holds
};

const std::vector<OpenAcrossARead>& QuestionAcrossARead::cases() {
  const auto deleted = [](const VirtualPreset& after, const VirtualPreset&) {
    return nameOf(after) == QLatin1String(VirtualDeviceState::kDeletedName);
  };
  static const std::vector<OpenAcrossARead> all{
      {"DeleteFromTheMenu", false, [](QuestionAcrossARead& t) { t.menuOnRow(3, "Delete"); },
       [](QuestionAcrossARead& t) { t.press("confirm"); }, deleted},
      {"PasteFromTheMenu", false,
       [](QuestionAcrossARead& t) {
         auto& self = t;
         self.brought = self.drawnNumber(1);
         t.menuOnRow(1, "Copy");
         t.menuOnRow(3, "Paste");
       },
       [](QuestionAcrossARead& t) { t.press("confirm"); },
       [](const VirtualPreset& after, const VirtualPreset& brought) { return after.bytes() == brought.bytes(); }},
      {"RenameSheet", false, [](QuestionAcrossARead& t) { t.menuOnRow(3, "Rename"); },
       [](QuestionAcrossARead& t) {
         zr::Route* sheet = topDialog(*t.shown.navigator);
         ASSERT_NE(sheet, nullptr);
         sheet->content()->findChild<ZrTextField*>(QStringLiteral("name"))->setText(QStringLiteral("Renamed"));
         t.press("ok");
       },
       [](const VirtualPreset& after, const VirtualPreset&) { return nameOf(after) == QLatin1String("Renamed"); }},
      {"ImportLocationSheet", false,
       [](QuestionAcrossARead& t) {
         auto& self = t;
         self.brought = self.device().snapshot().presetNumber(10);
         const QString file = self.files.filePath(QStringLiteral("brought.prst"));
         ASSERT_TRUE(exportPresetToFilePath(self.instance(), file, self.device().snapshot().storedPreset(10).bytes()));
         self.picker->files = {file};
         self.panel().importPreset();
         self.advance(10);
       },
       [](QuestionAcrossARead& t) {
         zr::Route* top = topDialog(*t.shown.navigator);
         auto* sheet = top ? qobject_cast<ImportAlertSheet*>(top->content()) : nullptr;
         ASSERT_NE(sheet, nullptr);
         sheet->tick(3, true);
         t.press("import");
       },
       [](const VirtualPreset& after, const VirtualPreset& brought) {
         return after.bytes() == brought.bytes();
       }},
      {"TickedRowsDeleted", true,
       [](QuestionAcrossARead& t) {
         t.controller().manageMode.set(true);
         t.advance(10);
         t.clickRow(3);
         t.clickRow(4);
         QTest::mouseClick(t.panel().toolbarButton(QStringLiteral("Delete")), Qt::LeftButton);
         t.advance(10);
       },
       [](QuestionAcrossARead& t) { t.press("confirm"); }, deleted},
  };
  return all;
}

TEST_P(QuestionAcrossARead, ActsOnThePresetsDrawnWhenChosen) {
  const OpenAcrossARead& c = GetParam();
  const int& warnings = countWarnings();
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  dragWithTheEcho(ScriptedFault::unheard(kMove));
  ASSERT_NE(drawnNumber(3), device().snapshot().presetNumber(3)) << "the window's list is not a guess";
  std::vector<int32_t> chosen{drawnNumber(3)};
  if (c.tickedRows) chosen.push_back(drawnNumber(4));
  ASSERT_NO_FATAL_FAILURE(c.open(*this));
  advance(30'000);
  ASSERT_TRUE(model().listInStep());
  ASSERT_NE(model().presetList[3].number, chosen.front()) << "row 3 holds the chosen preset still";
  ASSERT_NO_FATAL_FAILURE(c.answer(*this));
  ASSERT_TRUE(untilInStep());
  advance(10'000);

  EXPECT_EQ(windowNumbers(), deviceNumbers());
  const VirtualPreset brought = storedPreset(this->brought >= 0 ? this->brought : chosen.front());
  for (const int32_t number : chosen) EXPECT_TRUE(c.done(storedPreset(number), brought)) << "preset " << number;
  expectOnlyChanged(before, chosen);
  EXPECT_EQ(warnings, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionAcrossARead, ::testing::ValuesIn(QuestionAcrossARead::cases()), CaseName{});

// ---- what the device says while a move's echo is lost -----------------------------------------

// The unit changes preset (its footswitch) after a move it made without a
// word. Its word names its new list: the window marks no third preset
// meanwhile, ends on the device's, and Save As with the slot it offers
// never stores that copy over another preset.
TEST_F(ChosenPreset, TheUnitsOwnSwitchDuringALostEchoIsNotPlacedByAGuess) {
  const int& warnings = countWarnings();
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  dragWithTheEcho(ScriptedFault::silent(kMove));
  const int32_t was = markedNumber();
  device().select(3);
  advance(1000);
  const int32_t plays = devicePlays();
  EXPECT_TRUE(markedNumber() == was || markedNumber() == plays) << "marks preset " << markedNumber();
  ASSERT_NO_FATAL_FAILURE(saveAsOnTheOfferedSlot());
  ASSERT_TRUE(untilInStep());
  advance(2000);

  EXPECT_EQ(markedNumber(), plays);
  EXPECT_EQ(model().currentPresetIndex, device().snapshot().currentIndex());
  for (const auto& save : saves()) {
    EXPECT_EQ(save.position, save.playing) << "a working copy stored over another preset";
  }
  if (saves().empty()) {
    EXPECT_EQ(warnings, 1) << "the save was dropped without a word";
    expectOnlyChanged(before, {});
  }
}

// A click's answers come late and hold the drags' echoes behind them, as
// over the device's one cable: the device's word of the click is carried
// through the moves, and the preset read that follows it goes out after a
// second move that waited, to the preset clicked. The window marks and
// holds the clicked preset.
class AClicksLateAnswer : public ChosenPreset, public ::testing::WithParamInterface<int> {};

TEST_P(AClicksLateAnswer, BeforeTheDragsEchoesLandsOnTheClickedPreset) {
  device().addFault(
      ScriptedFault::late({Control::kPresetValueAddress, static_cast<uint32_t>(Control::kCurrentPreset)}, 1000));
  const int32_t clicked = drawnNumber(3);
  clickRow(3);
  advance(kLibraryFlushMs);
  dragRow(5, 0);
  if (GetParam() == 2) dragRow(0, 7);
  ASSERT_TRUE(untilInStep());
  advance(2000);
  EXPECT_EQ(devicePlays(), clicked);
  EXPECT_EQ(markedNumber(), clicked);
  EXPECT_EQ(windowNumbers(), deviceNumbers());
  EXPECT_EQ(model().currentPresetIndex, device().snapshot().currentIndex());
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(model().currentPreset->info.name, nameOf(storedPreset(clicked)));
}

INSTANTIATE_TEST_SUITE_P(Drags, AClicksLateAnswer, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? "OneDrag" : "TwoQuickDrags";
                         });

// ---- a save that waits --------------------------------------------------------------------------

// The user saves the edited preset while the list is unsure; meanwhile the
// guitarist steps to another preset on the unit. The device no longer holds
// that working copy: nothing is stored, and the user is told.
enum class SavedBy { SaveAs, TheClicksQuestion, TheArrowsQuestion };

class SaveThatWaits : public ChosenPreset, public ::testing::WithParamInterface<SavedBy> {};

TEST_P(SaveThatWaits, IsNotSentOnceTheUnitPlaysAnotherPreset) {
  const int& warnings = countWarnings();
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  dragWithTheEcho(ScriptedFault::silent(kMove));
  switch (GetParam()) {
    case SavedBy::SaveAs:
      ASSERT_NO_FATAL_FAILURE(saveAsOnTheOfferedSlot());
      break;
    case SavedBy::TheClicksQuestion:
      clickRow(7);
      ASSERT_NO_FATAL_FAILURE(press("confirm"));
      break;
    case SavedBy::TheArrowsQuestion:
      pressKey(Qt::Key_Down);
      ASSERT_NO_FATAL_FAILURE(press("confirm"));
      break;
  }
  advance(kLibraryFlushMs);
  ASSERT_FALSE(model().listSync().waiting().empty()) << "the save did not wait";
  device().select(8);
  ASSERT_TRUE(untilInStep());
  advance(2000);

  EXPECT_TRUE(saves().empty());
  EXPECT_EQ(warnings, 1);
  expectOnlyChanged(before, {});
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveThatWaits,
                         ::testing::Values(SavedBy::SaveAs, SavedBy::TheClicksQuestion, SavedBy::TheArrowsQuestion),
                         [](const ::testing::TestParamInfo<SavedBy>& info) {
                           switch (info.param) {
                             case SavedBy::SaveAs:
                               return "SaveAs";
                             case SavedBy::TheClicksQuestion:
                               return "TheClicksQuestion";
                             case SavedBy::TheArrowsQuestion:
                               return "TheArrowsQuestion";
                           }
                           return "";
                         });

// A click waits behind a lost echo; the preset is edited meanwhile, so the
// window asks before the switch drops the edits. The guitarist steps to
// another preset on the unit under that question and the window hears of
// it: Continue stores nothing (that working copy is gone), and says so.
TEST_F(ChosenPreset, TheWaitingSwitchsQuestionSavesNothingOnceTheUnitLeftThePreset) {
  const int& warnings = countWarnings();
  dragWithTheEcho(ScriptedFault::silent(kMove));
  clickRow(7);
  advance(100);
  ASSERT_EQ(model().listSync().waiting(), std::vector<QString>{QStringLiteral("switch")});
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  ASSERT_NE(untilSaveQuestion(60'000), nullptr) << "the switch did not ask";
  device().select(8);
  advance(1000);
  ASSERT_NO_FATAL_FAILURE(press("confirm"));
  ASSERT_TRUE(untilInStep());
  advance(2000);

  EXPECT_TRUE(saves().empty());
  EXPECT_EQ(warnings, 1);
  expectOnlyChanged(before, {});
}

// ---- a read by place ----------------------------------------------------------------------------

// An export chosen on a row while a drag's move never reached the device:
// the file is named after the preset that row drew and holds its blocks.
TEST_F(ChosenPreset, AnExportDuringAGuessedMoveHoldsThePresetItIsNamedAfter) {
  QTemporaryDir folder;
  picker->folder = folder.path();
  dragWithTheEcho(ScriptedFault::unheard(kMove));
  const int32_t drawn = drawnNumber(1);
  const QString drawnName = drawnRow(1)->props().name;
  ASSERT_NE(device().snapshot().presetNumber(1), drawn);
  ASSERT_NO_FATAL_FAILURE(menuOnRow(1, "Export"));
  ASSERT_TRUE(untilInStep());
  advance(5000);

  const QStringList written = QDir(folder.path()).entryList({QStringLiteral("*.prst")}, QDir::Files);
  ASSERT_EQ(written.size(), 1);
  EXPECT_TRUE(written.front().contains(drawnName)) << written.front().toStdString();
  const ZrPrstDecoder::Result back = ZrPrstDecoder::decodeFile(QDir(folder.path()).filePath(written.front()),
                                                               ZrPrstDecoder::instanceDecompressor(instance()));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.blockList, storedPreset(drawn).bytes());
}

// ---- the question a waiting switch asks ---------------------------------------------------------

// A click waits for the list; the user edits meanwhile; the switch asks
// before it would drop the edit. Closing that question keeps the preset and
// its edit, as after a click in step.
TEST_F(ChosenPreset, ClosingTheWaitingSwitchsQuestionKeepsThePresetAndItsEdit) {
  dragWithTheEcho(ScriptedFault::silent(kMove));
  const int32_t playing = devicePlays();
  clickRow(3);
  advance(kLibraryFlushMs);
  device().turn(0, 0, 1.0F);
  zr::Route* question = untilSaveQuestion(30'000);
  ASSERT_NE(question, nullptr);
  clearSent();
  QTest::mouseClick(dialogButton(question, "close"), Qt::LeftButton);
  advance(3000);

  EXPECT_EQ(devicePlays(), playing);
  EXPECT_TRUE(device().snapshot().edited());
  EXPECT_TRUE(switchesSent().empty());
  EXPECT_EQ(markedNumber(), playing);
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(model().currentPreset->edited, 1);
  EXPECT_TRUE(panel().inputReady());
}

// ---- the cover ------------------------------------------------------------------------------------

// The list cannot be read again: the waiting switch is given up, the user
// told once, the cover gone; then the first click and the arrow keys work.
TEST_F(ChosenPreset, AfterAGiveUpTheFirstClickAndTheArrowKeysWork) {
  const int& warnings = countWarnings();
  device().addFault(ScriptedFault::silent(kListAnswer).repeated(20));
  dragWithTheEcho(ScriptedFault::silent(kMove));
  clickRow(7);
  advance(90'000);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(topDialog(*shown.navigator), nullptr) << "something still covers the window";
  EXPECT_TRUE(model().listSync().waiting().empty());

  device().clearFaults();
  const int32_t clicked = drawnNumber(4);
  clickRow(4);
  ASSERT_TRUE(untilInStep());
  advance(1000);
  EXPECT_EQ(devicePlays(), clicked);
  const int32_t below = model().pickAt(model().currentPresetIndex + 1).number;
  pressKey(Qt::Key_Down);
  ASSERT_TRUE(untilInStep());
  advance(1000);
  EXPECT_EQ(devicePlays(), below);
  EXPECT_EQ(warnings, 1);
}

// The click's save question is open when the echo of an earlier drag turns
// out lost: the cover comes under it, and its Continue, clicked through the
// window, saves the edit and switches.
TEST_F(ChosenPreset, AQuestionOpenWhenTheCoverComesStaysOnTopAndItsAnswerCounts) {
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const VirtualDeviceState edited = device().snapshot();
  const int32_t playing = devicePlays();
  device().addFault(ScriptedFault::late(kListAnswer, 2000));
  dragWithTheEcho(ScriptedFault::silent(kMove));
  const int32_t clicked = drawnNumber(7);
  clickRow(7);
  zr::Route* question = saveQuestion();
  ASSERT_NE(question, nullptr);
  advance(5500);
  ASSERT_EQ(model().listSync().phase(), ZrPresetListSync::Phase::ReadingList);
  EXPECT_EQ(topDialog(*shown.navigator), question) << "the cover is over the question";
  QAbstractButton* confirm = dialogButton(question, "confirm");
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  ASSERT_TRUE(untilInStep());
  advance(3000);

  EXPECT_EQ(devicePlays(), clicked);
  zr::virt::VirtualPreset expected = edited.currentPreset();
  expected.setNameField(storedPreset(playing).nameField());
  EXPECT_EQ(storedPreset(playing).bytes(), expected.bytes()) << "the edit was not stored";
}

}  // namespace
}  // namespace zr::test

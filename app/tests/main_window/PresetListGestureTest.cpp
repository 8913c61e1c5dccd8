// Every gesture takes the presets it acts on when it is made, and keeps
// them: a row's menu (it ticks nothing), Save As's sheet, the arrow keys'
// question, a drag held while the list is drawn again; the preset read
// after a click goes to the preset clicked; and nothing calls into a window
// that has gone. Through the real list widget, its menus, sheets and
// questions, the real library and the virtual device's faults.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "../support/CaseName.h"
#include "ListFaultsFixture.h"
#include "common/file_select/file_select.h"
#include "model/ZrCommonHelpers.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"
#include "widgets/ui/ZrReorderableListView.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;
using zr::virt::ScriptedFault;
using zr::virt::VirtualDeviceState;

enum class ClosedBy { Cancel, CloseCross, Escape };

class Gesture : public ListFaults {
 protected:
  bool deleted(int32_t number) { return nameOf(storedPreset(number)) == QLatin1String(VirtualDeviceState::kDeletedName); }
  QStringList exported() { return QDir(folder.path()).entryList({QStringLiteral("*.prst")}, QDir::Files); }
  // The location sheet on top, or null.
  ImportAlertSheet* locationSheet() {
    zr::Route* top = topDialog(*shown.navigator);
    return top ? qobject_cast<ImportAlertSheet*>(top->content()) : nullptr;
  }
  // A ".prst" file of the device's preset at `index`, chosen in the picker.
  void chooseAFileOf(int index) {
    const QString file = folder.filePath(QStringLiteral("chosen.prst"));
    ASSERT_TRUE(exportPresetToFilePath(instance(), file, device().snapshot().storedPreset(index).bytes()));
    picker->files = {file};
  }
  ZrPresetSettingWidget& strip() { return *static_cast<ZrPresetSettingWidget*>(page->presetStrip()); }
  void openSaveAs() {
    QTest::mouseClick(&strip().saveAsButton(), Qt::LeftButton);
    advance(300);
    ASSERT_NE(strip().saveDialog(), nullptr);
  }
  // Closes the top question without an answer, or by Cancel.
  void close(ClosedBy by) {
    switch (by) {
      case ClosedBy::Cancel:
        press("cancel");
        return;
      case ClosedBy::CloseCross:
        press("close");
        return;
      case ClosedBy::Escape: {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : shown.navigator.get(), Qt::Key_Escape);
        advance(10);
        return;
      }
    }
  }
  void pressSave() {
    QAbstractButton* save = dialogButton(strip().saveDialog(), "save");
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
  }

  QTemporaryDir folder;
};

// ---- a row's menu ticks nothing -----------------------------------------------------------------

enum class Then { Delete, Export, Import };

struct ClosedDelete {
  const char* what;
  ClosedBy closing;
  Then then;
};

void PrintTo(const ClosedDelete& c, std::ostream* out) { *out << c.what; }

class ADeleteQuestionClosed : public Gesture, public ::testing::WithParamInterface<ClosedDelete> {};

// A Delete asked from row 3's menu and not carried out leaves no choice
// behind: the next menu, on row 6, acts on row 6 alone.
TEST_P(ADeleteQuestionClosed, LeavesNothingTickedAndTheNextMenuActsOnItsOwnRow) {
  const ClosedDelete& c = GetParam();
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  const int32_t chosen = drawnNumber(6);
  const QString chosenName = drawnRow(6)->props().name;
  ASSERT_NO_FATAL_FAILURE(menuOnRow(3, "Delete"));
  ASSERT_NO_FATAL_FAILURE(close(c.closing));
  advance(100);
  EXPECT_TRUE(panel().selectedRows().empty());
  EXPECT_FALSE(drawnRow(3)->props().checked);
  EXPECT_TRUE(drawnRow(0)->props().checked) << "the playing preset lost its mark";

  picker->folder = folder.path();
  switch (c.then) {
    case Then::Delete:
      ASSERT_NO_FATAL_FAILURE(menuOnRow(6, "Delete"));
      ASSERT_NO_FATAL_FAILURE(press("confirm"));
      advance(3000);
      EXPECT_TRUE(deleted(chosen));
      expectOnlyChanged(before, {chosen});
      break;
    case Then::Export:
      ASSERT_NO_FATAL_FAILURE(menuOnRow(6, "Export"));
      advance(5000);
      ASSERT_EQ(exported().size(), 1);
      EXPECT_TRUE(exported().front().contains(chosenName)) << exported().front().toStdString();
      break;
    case Then::Import:
      ASSERT_NO_FATAL_FAILURE(chooseAFileOf(10));
      ASSERT_NO_FATAL_FAILURE(menuOnRow(6, "Import"));
      advance(600);
      ASSERT_NE(locationSheet(), nullptr);
      EXPECT_EQ(locationSheet()->selection().getSelectLocation(), std::vector<int>{6});
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ADeleteQuestionClosed,
    ::testing::Values(ClosedDelete{"CancelThenDelete", ClosedBy::Cancel, Then::Delete},
                      ClosedDelete{"CancelThenExport", ClosedBy::Cancel, Then::Export},
                      ClosedDelete{"CancelThenImport", ClosedBy::Cancel, Then::Import},
                      ClosedDelete{"CloseCrossThenDelete", ClosedBy::CloseCross, Then::Delete},
                      ClosedDelete{"CloseCrossThenExport", ClosedBy::CloseCross, Then::Export},
                      ClosedDelete{"CloseCrossThenImport", ClosedBy::CloseCross, Then::Import},
                      ClosedDelete{"EscapeThenDelete", ClosedBy::Escape, Then::Delete},
                      ClosedDelete{"EscapeThenExport", ClosedBy::Escape, Then::Export},
                      ClosedDelete{"EscapeThenImport", ClosedBy::Escape, Then::Import}),
    CaseName{});

// A Delete carried out leaves its row unticked: the playing preset keeps its
// mark, the next menu offers every entry and exports its own row.
TEST_F(Gesture, AConfirmedDeleteLeavesNothingTickedAndTheNextExportWritesItsOwnRow) {
  const int32_t removed = drawnNumber(3);
  const QString chosenName = drawnRow(6)->props().name;
  ASSERT_NO_FATAL_FAILURE(menuOnRow(3, "Delete"));
  ASSERT_NO_FATAL_FAILURE(press("confirm"));
  advance(3000);
  ASSERT_TRUE(deleted(removed));
  EXPECT_TRUE(panel().selectedRows().empty());
  EXPECT_TRUE(drawnRow(0)->props().checked) << "the playing preset lost its mark";
  for (const auto& entry : drawnRow(6)->menuEntries())
    if (entry.key != QLatin1String("Paste")) {
      EXPECT_FALSE(entry.greyed) << entry.key.toStdString();
    }

  picker->folder = folder.path();
  ASSERT_NO_FATAL_FAILURE(menuOnRow(6, "Export"));
  advance(5000);
  ASSERT_EQ(exported().size(), 1);
  EXPECT_TRUE(exported().front().contains(chosenName)) << exported().front().toStdString();
}

// Rows 0 (the selected preset), 3 and 4 ticked with Control-clicks: a menu
// opened on a ticked row acts on every ticked row, one opened elsewhere on
// its own row alone, and the ticks stay the user's.
struct MenuWithTicks {
  const char* what;
  int row;
  Then then;
  std::vector<int> actedOn;    // rows
  std::vector<int> tickedAfter;
};

void PrintTo(const MenuWithTicks& c, std::ostream* out) { *out << c.what; }

class AMenuWithTickedRows : public Gesture, public ::testing::WithParamInterface<MenuWithTicks> {};

TEST_P(AMenuWithTickedRows, ActsOnTheTicksOnlyWhenOpenedOnOne) {
  const MenuWithTicks& c = GetParam();
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  clickRow(3, Qt::ControlModifier);
  clickRow(4, Qt::ControlModifier);
  advance(10);
  ASSERT_EQ(panel().selectedRows(), (std::vector<int>{0, 3, 4}));
  std::vector<int32_t> actedOn;
  QStringList names;
  for (const int row : c.actedOn) {
    actedOn.push_back(drawnNumber(row));
    names << drawnRow(row)->props().name;
  }
  picker->folder = folder.path();
  switch (c.then) {
    case Then::Delete:
      ASSERT_NO_FATAL_FAILURE(menuOnRow(c.row, "Delete"));
      ASSERT_NO_FATAL_FAILURE(press("confirm"));
      advance(5000);
      for (const int32_t number : actedOn) EXPECT_TRUE(deleted(number)) << "preset " << number;
      expectOnlyChanged(before, actedOn);
      break;
    case Then::Export: {
      ASSERT_NO_FATAL_FAILURE(menuOnRow(c.row, "Export"));
      advance(8000);
      ASSERT_EQ(exported().size(), static_cast<qsizetype>(c.actedOn.size())) << exported().join(u',').toStdString();
      for (const QString& name : names)
        EXPECT_EQ(exported().filter(name).size(), 1) << name.toStdString();
      break;
    }
    case Then::Import:
      ASSERT_NO_FATAL_FAILURE(chooseAFileOf(10));
      ASSERT_NO_FATAL_FAILURE(menuOnRow(c.row, "Import"));
      advance(600);
      ASSERT_NE(locationSheet(), nullptr);
      EXPECT_EQ(locationSheet()->selection().getSelectLocation(), c.actedOn);
      break;
  }
  EXPECT_EQ(panel().selectedRows(), c.tickedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AMenuWithTickedRows,
    ::testing::Values(MenuWithTicks{"DeleteOnATickedRow", 4, Then::Delete, {0, 3, 4}, {}},
                      MenuWithTicks{"DeleteOnAnotherRow", 6, Then::Delete, {6}, {0, 3, 4}},
                      MenuWithTicks{"ExportOnATickedRow", 3, Then::Export, {0, 3, 4}, {0, 3, 4}},
                      MenuWithTicks{"ExportOnAnotherRow", 6, Then::Export, {6}, {0, 3, 4}},
                      MenuWithTicks{"ImportOnATickedRow", 3, Then::Import, {0, 3, 4}, {}},
                      MenuWithTicks{"ImportOnAnotherRow", 6, Then::Import, {6}, {0, 3, 4}}),
    CaseName{});

// Rows 0, 3 and 4 ticked with Control-clicks: menus opened on rows 6, 7
// and 8, none of them ticked, offer Rename, Copy and Paste, and each acts
// on its own row alone; the ticks stay the user's. One window for the
// three: each acts on a row of its own.
TEST_F(Gesture, AMenuBesideTickedRowsOffersRenameCopyAndPasteForItsOwnRow) {
  clickRow(3, Qt::ControlModifier);
  clickRow(4, Qt::ControlModifier);
  advance(10);
  const std::vector<int> ticked{0, 3, 4};
  ASSERT_EQ(panel().selectedRows(), ticked);
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  const int32_t renamed = drawnNumber(6);
  const int32_t copied = drawnNumber(7);
  const int32_t pasted = drawnNumber(8);
  // Nothing is copied yet: only Paste waits.
  for (const int row : {6, 7}) {
    for (const auto& entry : drawnRow(row)->menuEntries())
      EXPECT_EQ(entry.greyed, entry.key == QLatin1String("Paste")) << entry.key.toStdString() << " on " << row;
  }

  ASSERT_NO_FATAL_FAILURE(menuOnRow(6, "Rename"));
  advance(500);  // slid in
  zr::Route* sheet = topDialog(*shown.navigator);
  ASSERT_NE(sheet, nullptr);
  auto* name = sheet->content()->findChild<ZrTextField*>(QStringLiteral("name"));
  ASSERT_NE(name, nullptr) << "no rename sheet";
  name->setText(QStringLiteral("Night Drive"));
  ASSERT_NO_FATAL_FAILURE(press("ok"));
  advance(2000);
  EXPECT_EQ(nameOf(storedPreset(renamed)), QLatin1String("Night Drive"));
  expectOnlyChanged(before, {renamed});
  EXPECT_EQ(panel().selectedRows(), ticked);

  ASSERT_NO_FATAL_FAILURE(menuOnRow(7, "Copy"));
  EXPECT_EQ(model().pickAt(model().copyPresetIndex).number, copied);
  EXPECT_EQ(panel().selectedRows(), ticked);

  for (const auto& entry : drawnRow(8)->menuEntries()) EXPECT_FALSE(entry.greyed) << entry.key.toStdString();
  ASSERT_NO_FATAL_FAILURE(menuOnRow(8, "Paste"));
  ASSERT_NO_FATAL_FAILURE(press("confirm"));
  advance(3000);
  EXPECT_EQ(storedPreset(pasted).bytes(), before.at(copied));
  expectOnlyChanged(before, {renamed, pasted});
  EXPECT_EQ(panel().selectedRows(), ticked);
}

// ---- a question says what it acts on ---------------------------------------------------------------

// The Delete and Paste questions name the preset they act on under their
// text (its number and name), or how many; while they are open, the rows
// they act on are the rows drawn marked, and afterwards the marks are as
// they were.
struct NamedQuestion {
  const char* what;
  std::vector<int> ticks;  // Control-clicked first
  int row;                 // the row whose menu asks
  const char* entry;
  std::vector<int> marked;
  const char* locale;
  // The line under the question; empty: the number and name of `marked`.
  const char* subject;
};

void PrintTo(const NamedQuestion& c, std::ostream* out) { *out << c.what; }

class AQuestionNames : public Gesture, public ::testing::WithParamInterface<NamedQuestion> {};

TEST_P(AQuestionNames, WhatItActsOnAndMarksItsRows) {
  const NamedQuestion& c = GetParam();
  instance().locale().set(QString::fromLatin1(c.locale));
  advance(100);
  for (const int row : c.ticks) clickRow(row, Qt::ControlModifier);
  if (QLatin1String(c.entry) == QLatin1String("Paste")) {
    ASSERT_NO_FATAL_FAILURE(menuOnRow(1, "Copy"));
  }
  const std::vector<int> ticked = panel().selectedRows();
  ASSERT_NO_FATAL_FAILURE(menuOnRow(c.row, c.entry));
  zr::Route* question = topDialog(*shown.navigator);
  ASSERT_NE(question, nullptr);
  auto* subject = question->content()->findChild<QLabel*>(QStringLiteral("subject"));
  ASSERT_NE(subject, nullptr) << "the question names nothing";
  const QString named = *c.subject != '\0' ? QString::fromUtf8(c.subject)
                                           : getPresetNumberWithIndex(c.marked.front()) + QLatin1Char(' ') +
                                                 drawnRow(c.marked.front())->props().name;
  EXPECT_EQ(subject->text(), named);
  for (int i = 0; i < 10; ++i) {
    const bool marked = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
    EXPECT_EQ(drawnRow(i)->props().checked, marked) << "row " << i;
  }
  ASSERT_NO_FATAL_FAILURE(press("cancel"));
  advance(100);
  EXPECT_EQ(panel().selectedRows(), ticked);
  for (int i = 0; i < 10; ++i) {
    const bool marked = ticked.empty() ? i == 0 : std::find(ticked.begin(), ticked.end(), i) != ticked.end();
    EXPECT_EQ(drawnRow(i)->props().checked, marked) << "row " << i << " after the question";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AQuestionNames,
    ::testing::Values(NamedQuestion{"DeleteOfOneRow", {}, 6, "Delete", {6}, "en_US", ""},
                      NamedQuestion{"DeleteOfTickedRows", {3, 4}, 3, "Delete", {0, 3, 4}, "en_US", "3 presets"},
                      NamedQuestion{"DeleteOfTickedRowsInJapanese", {3, 4}, 4, "Delete", {0, 3, 4}, "ja_JP",
                                    "3 件のプリセット"},
                      NamedQuestion{"DeleteOfAnUntickedRowWhileOthersAreTicked", {3}, 6, "Delete", {6}, "en_US", ""},
                      NamedQuestion{"PasteOfOneRow", {}, 6, "Paste", {6}, "en_US", ""},
                      NamedQuestion{"PasteInChinese", {}, 7, "Paste", {7}, "zh_CN", ""}),
    CaseName{});

// ---- Save As holds its presets from the moment it opens ------------------------------------------

// The guitarist steps to another preset on the unit while the sheet is
// open: the device no longer holds the working copy the sheet was opened
// for, so nothing is stored, and the user is told.
TEST_F(Gesture, SaveAsOpenWhileTheUnitStepsAwayStoresNothing) {
  const int& warnings = countWarnings();
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  ASSERT_NO_FATAL_FAILURE(openSaveAs());
  device().select(8);
  advance(1000);
  ASSERT_EQ(markedNumber(), devicePlays()) << "the window did not follow the unit";
  ASSERT_NO_FATAL_FAILURE(pressSave());
  ASSERT_TRUE(untilInStep());
  advance(2000);

  EXPECT_TRUE(saves().empty());
  EXPECT_EQ(warnings, 1);
  expectOnlyChanged(before, {});
}

// Opened during a move the device never got, the sheet offers the current
// preset's slot in the guessed list; the list is read again under it. Save
// stores the current preset into its own slot, wherever the list has it.
TEST_F(Gesture, SaveAsOpenAcrossAReadStoresIntoThePresetItOffered) {
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  const int32_t current = markedNumber();
  device().addFault(ScriptedFault::unheard(kMove));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  ASSERT_EQ(model().currentPresetIndex, 1) << "the sheet would not offer a guessed slot";
  ASSERT_NO_FATAL_FAILURE(openSaveAs());
  advance(30'000);
  ASSERT_TRUE(model().listInStep());
  ASSERT_NE(model().presetList[1].number, current);
  ASSERT_NO_FATAL_FAILURE(pressSave());
  ASSERT_TRUE(untilInStep());
  advance(2000);

  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves().front().number, current);
  EXPECT_EQ(saves().front().position, saves().front().playing);
  expectOnlyChanged(before, {current});
}

// A slot chosen in the sheet's dropdown is the preset drawn there as it is
// chosen: the list read again under the sheet moves that preset, and Save
// stores into it, not into the slot's new preset.
TEST_F(Gesture, SaveAsStoresIntoThePresetDrawnAtTheSlotWhenItWasChosen) {
  const std::map<int32_t, zr::virt::Bytes> before = storedByNumber();
  device().addFault(ScriptedFault::unheard(kMove));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  const int32_t chosen = model().presetList[3].number;
  ASSERT_NO_FATAL_FAILURE(openSaveAs());
  auto* slot = strip().saveDialog()->content()->findChild<DropdownSearchField*>();
  ASSERT_NE(slot, nullptr);
  slot->openMenu();
  advance(400);
  auto* rows = static_cast<SelectionWidget*>(slot->menu()->content());
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(3).center());
  advance(400);
  advance(30'000);
  ASSERT_TRUE(model().listInStep());
  ASSERT_NE(model().presetList[3].number, chosen);
  ASSERT_NO_FATAL_FAILURE(pressSave());
  ASSERT_TRUE(untilInStep());
  advance(2000);

  ASSERT_EQ(saves().size(), 1u);
  EXPECT_EQ(saves().front().number, chosen);
  expectOnlyChanged(before, {chosen});
}

// ---- preset data for the preset asked for ---------------------------------------------------------

// Beyond what the device does (it answers in order): the click's read is
// answered after the echo of a move sent later. That answer names a row
// that holds another preset by then: it is not taken, and the current
// preset is read again.
TEST_F(Gesture, PresetDataIsTakenOnlyForThePresetItsReadAskedFor) {
  device().setLateAnswersKeepOrder(false);
  device().addFault(ScriptedFault::late({Control::kPresetDataAddress, std::nullopt}, 2000));
  const int32_t clicked = drawnNumber(3);
  clickRow(3);
  advance(300);
  ASSERT_EQ(devicePlays(), clicked);
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  ASSERT_TRUE(untilInStep());
  advance(5000);

  EXPECT_EQ(markedNumber(), clicked);
  EXPECT_EQ(model().currentPresetIndex, device().snapshot().currentIndex());
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(model().currentPreset->info.name, nameOf(storedPreset(clicked)));
}

// A read of the preset the unit stepped to waits behind a move; the move
// goes, its echo is lost and, while the list is read again, the unit steps
// to another preset. The read of that one shows it; the older read, when
// its turn comes, makes no other preset current.
TEST_F(Gesture, AReadThatWaitedShowsNoPresetTheUnitHasLeft) {
  using Phase = ZrPresetListSync::Phase;
  const auto until = [this](Phase phase) {
    for (int t = 0; t < 30'000 && model().listSync().phase() != phase; t += 100) advance(100);
    return model().listSync().phase() == phase;
  };
  device().addFault(ScriptedFault::silent(kListAnswer));
  device().addFault(ScriptedFault::silent(kMove));
  static_cast<void>(model().startLoadPresetList());
  advance(100);
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  device().select(20);
  advance(500);
  ASSERT_TRUE(until(Phase::Awaiting)) << "the move never went";
  ASSERT_TRUE(until(Phase::ReadingList)) << "the lost echo was not noticed";
  device().select(30);
  ASSERT_TRUE(untilInStep());
  advance(3000);

  EXPECT_EQ(model().currentPresetIndex, device().snapshot().currentIndex());
  EXPECT_EQ(markedNumber(), devicePlays());
}

// ---- the arrow keys' question holds the preset drawn next ----------------------------------------

enum class Answer { Continue, Cancel };

class TheArrowsQuestion : public Gesture, public ::testing::WithParamInterface<Answer> {};

// Down is pressed on an edited preset during a move the device never got;
// the list is read again under the question. The answer steps to the
// preset drawn below when Down was pressed.
TEST_P(TheArrowsQuestion, StepsToThePresetDrawnBelowWhenTheKeyWasPressed) {
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const int32_t playing = devicePlays();
  device().addFault(ScriptedFault::unheard(kMove));
  dragRow(5, 1);
  advance(kLibraryFlushMs);
  const int32_t below = drawnNumber(1);
  pressKey(Qt::Key_Down);
  ASSERT_NE(saveQuestion(), nullptr);
  advance(30'000);
  ASSERT_TRUE(model().listInStep());
  ASSERT_NE(model().presetList[1].number, below) << "the list read again draws the same preset below";
  ASSERT_NO_FATAL_FAILURE(press(GetParam() == Answer::Continue ? "confirm" : "cancel"));
  ASSERT_TRUE(untilInStep());
  advance(3000);

  EXPECT_EQ(devicePlays(), below);
  EXPECT_EQ(markedNumber(), below);
  if (GetParam() == Answer::Continue) {
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_EQ(saves().front().number, playing);
  } else {
    EXPECT_TRUE(saves().empty());
  }
}

// Once answered, the next arrow on an edited preset asks again: the key
// is no longer held.
TEST_P(TheArrowsQuestion, AsksAgainOnceAnswered) {
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  pressKey(Qt::Key_Down);
  ASSERT_NE(saveQuestion(), nullptr);
  ASSERT_NO_FATAL_FAILURE(press(GetParam() == Answer::Continue ? "confirm" : "cancel"));
  ASSERT_TRUE(untilInStep());
  advance(3000);
  ASSERT_EQ(saveQuestion(), nullptr);
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const int32_t playing = devicePlays();

  pressKey(Qt::Key_Down);
  EXPECT_NE(saveQuestion(), nullptr) << "the keys stay held";
  advance(1000);
  EXPECT_EQ(devicePlays(), playing);
  EXPECT_TRUE(device().snapshot().edited());
}

INSTANTIATE_TEST_SUITE_P(Answers, TheArrowsQuestion, ::testing::Values(Answer::Continue, Answer::Cancel),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                           return info.param == Answer::Continue ? "Continue" : "Cancel";
                         });

// Its close cross keeps the preset and its edit, and leaves the keys
// working: the next Down asks again.
TEST_F(Gesture, ClosingTheArrowsQuestionKeepsThePresetAndTheKeysWork) {
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const int32_t playing = devicePlays();
  const int32_t below = drawnNumber(1);
  pressKey(Qt::Key_Down);
  ASSERT_NE(saveQuestion(), nullptr);
  ASSERT_NO_FATAL_FAILURE(press("close"));
  advance(1000);
  EXPECT_EQ(devicePlays(), playing);
  EXPECT_TRUE(device().snapshot().edited());
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(model().currentPreset->edited, 1);
  EXPECT_EQ(markedNumber(), playing);

  pressKey(Qt::Key_Down);
  ASSERT_NE(saveQuestion(), nullptr) << "the keys stay held";
  ASSERT_NO_FATAL_FAILURE(press("cancel"));
  ASSERT_TRUE(untilInStep());
  advance(1000);
  EXPECT_EQ(devicePlays(), below);
}

// An arrow pressed and let go while the click's question is open asks
// the device for nothing: the switch waits for that question's answer, and
// a switch to the preset it plays would drop the edits the question is
// about.
TEST_F(Gesture, AnArrowUnderTheClicksQuestionSwitchesNothing) {
  ASSERT_NO_FATAL_FAILURE(modifyOnDevice());
  const int32_t playing = devicePlays();
  clickRow(3);
  ASSERT_NE(untilSaveQuestion(1000), nullptr);
  clearSent();
  pressKey(Qt::Key_Down);
  advance(1000);

  EXPECT_TRUE(switchesSent().empty());
  EXPECT_EQ(devicePlays(), playing);
  EXPECT_TRUE(device().snapshot().edited()) << "the edits the question is about were dropped";
}

// ---- a drag survives the list drawn again ---------------------------------------------------------

// A row is pressed and dragged while a move the device never got is read
// again: the list is drawn again under the held row, and its release drops
// the preset pressed where the pointer is in the list as now drawn.
TEST_F(Gesture, ADragHeldAcrossAReadDropsThePresetPressedWhereThePointerIs) {
  device().addFault(ScriptedFault::unheard(kMove));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  const int32_t pressed = drawnNumber(3);
  QWidget* handle = panel().listView()->dragHandle(3);
  ASSERT_NE(handle, nullptr);
  QWidget* window = handle->window();
  const QPoint start = handle->mapTo(window, handle->rect().center());
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, start + QPoint(0, 5));
  advance(30'000);
  ASSERT_TRUE(model().listInStep());
  ASSERT_TRUE(panel().listView()->isDragging()) << "the drag ended with the redraw";
  const std::vector<int32_t> listed = windowNumbers();
  const int now = static_cast<int>(std::find(listed.begin(), listed.end(), pressed) - listed.begin());
  ASSERT_NE(now, 3) << "the list read again holds the pressed preset where it was drawn";
  EXPECT_EQ(panel().listView()->dragIndex(), now);
  // The pointer goes to the middle of the seventh row, as the press held
  // its row by its middle.
  const QPoint end(start.x(), start.y() + (6 - 3) * PresetListSourceController::kRowHeight);
  QTest::mouseMove(window, end);
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
  ASSERT_TRUE(untilInStep());
  advance(1000);

  EXPECT_EQ(windowNumbers(), deviceNumbers());
  EXPECT_EQ(deviceNumbers()[6], pressed);
}

// ---- nothing runs into a window that has gone ------------------------------------------------------

// A click waits behind a lost echo; the window is closed (the program quits:
// its page first, then the instance) or the device is unplugged while the
// switch waits, while the list is read again, and while the current preset
// is read.
enum class Leaving { Quit, Unplug };
enum class Waiting { BehindTheEcho, ReadingTheList, ReadingTheCurrentPreset };

struct LeaveWhile {
  const char* what;
  Leaving leaving;
  Waiting waiting;
};

void PrintTo(const LeaveWhile& c, std::ostream* out) { *out << c.what; }

class LeavingWhileASwitchWaits : public Gesture, public ::testing::WithParamInterface<LeaveWhile> {};

TEST_P(LeavingWhileASwitchWaits, CallsNothingThatHasGone) {
  const LeaveWhile& c = GetParam();
  device().addFault(ScriptedFault::silent(kMove));
  device().addFault(ScriptedFault::late(kListAnswer, 10'000));
  device().addFault(
      ScriptedFault::late({Control::kPresetValueAddress, static_cast<uint32_t>(Control::kCurrentPreset)}, 10'000));
  dragRow(5, 0);
  advance(kLibraryFlushMs);
  clickRow(7);
  advance(100);
  ASSERT_EQ(model().listSync().waiting(), std::vector<QString>{QStringLiteral("switch")});
  switch (c.waiting) {
    case Waiting::BehindTheEcho:
      ASSERT_EQ(model().listSync().phase(), ZrPresetListSync::Phase::Awaiting);
      break;
    case Waiting::ReadingTheList:
      advance(6000);
      ASSERT_EQ(model().listSync().phase(), ZrPresetListSync::Phase::ReadingList);
      break;
    case Waiting::ReadingTheCurrentPreset:
      for (int t = 0; t < 20'000 && model().listSync().phase() != ZrPresetListSync::Phase::ReadingCurrent; t += 100)
        advance(100);
      ASSERT_EQ(model().listSync().phase(), ZrPresetListSync::Phase::ReadingCurrent);
      break;
  }
  if (c.leaving == Leaving::Quit) {
    delete page;
    page = nullptr;
    instance().close();
  } else {
    harness.midi.unplugDevice();
  }
  advance(30'000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingWhileASwitchWaits,
    ::testing::Values(LeaveWhile{"QuitBehindTheEcho", Leaving::Quit, Waiting::BehindTheEcho},
                      LeaveWhile{"QuitReadingTheList", Leaving::Quit, Waiting::ReadingTheList},
                      LeaveWhile{"QuitReadingTheCurrentPreset", Leaving::Quit, Waiting::ReadingTheCurrentPreset},
                      LeaveWhile{"UnplugBehindTheEcho", Leaving::Unplug, Waiting::BehindTheEcho},
                      LeaveWhile{"UnplugReadingTheList", Leaving::Unplug, Waiting::ReadingTheList},
                      LeaveWhile{"UnplugReadingTheCurrentPreset", Leaving::Unplug, Waiting::ReadingTheCurrentPreset}),
    CaseName{});

}  // namespace
}  // namespace zr::test

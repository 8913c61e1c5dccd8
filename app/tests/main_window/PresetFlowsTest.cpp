// The librarian's preset flows on the panel, end to end through the real
// library and its stateful virtual device: delete, paste, export, import.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "LibrarianFixture.h"
#include "../model/PresetBlockListBuilder.h"
#include "../support/CaseName.h"
#include "ZrUSBTools.h"
#include "common/file_select/file_select.h"
#include "model/ZrPrstDecoder.h"
#include "model/preset_batch/ZrModelUploadCenter.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "virtual/VirtualBytes.h"
#include "virtual/VirtualPreset.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;
using zr::virt::FaultKind;
using zr::virt::MessageMatch;
using zr::virt::ScriptedFault;

// Compared verbatim with the toast, so the trailing space after the last sentence is part of what
// the window must show.
const QString kWrongFile = QStringLiteral(
    "Wrong preset file. Please check the preset file type or make sure this file is compatible with your device. ");
// The toast every timed-out delete, export or import shows below; it must match
// `ListFaults::kTimeoutText` word for word.
const QString kTimeout = QStringLiteral("Data transfer timeout. Please try again.");

// The connected librarian plus a temporary folder for preset files and a log of every progress
// value the panel reports, in order.
class PresetFlows : public ConnectedLibrarian {
 protected:
  void SetUp() override {
    ConnectedLibrarian::SetUp();
    // The subscription is kept in a member because the callback lives only as long as
    // `progressSeen`; the base must connect first so that the panel exists.
    progressSeen = panel().progress().onChanged([this](const double& p) { progressLog.push_back(p); });
  }

  // Null when nothing covers the window; the helpers below accept that null.
  zr::Route* top() { return topDialog(*shown.navigator); }
  // `routeCount` includes the page under the dialogs, so 0 means no dialog is open.
  int dialogs() { return shown.navigator->routeCount() - 1; }
  static QString titleOf(zr::Route* route) {
    // An empty string when there is no route or no child label named "title", so a title check
    // fails instead of crashing.
    QLabel* title = route ? route->content()->findChild<QLabel*>(QStringLiteral("title")) : nullptr;
    return title ? title->text() : QString();
  }
  // A warning dialog's text.
  static QString contentOf(zr::Route* route) {
    QLabel* content = route ? route->content()->findChild<QLabel*>(QStringLiteral("content")) : nullptr;
    return content ? content->text() : QString();
  }
  // A "folder" that no file can be written into, whoever runs the test: a file.
  QString unwritableFolder() {
    // A plain file created in the temporary folder; used as the export folder, no preset file can
    // be written under it.
    const QString blocked = files.filePath(QStringLiteral("not a folder"));
    QFile file(blocked);
    // Opening for writing creates the empty file; `QFile` closes it when it leaves scope.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return blocked;
  }
  // Presses the button `name` of the top dialog.
  void press(const char* name) {
    QAbstractButton* button = dialogButton(top(), name);
    // A failed ASSERT here returns only from `press`, not from the test; the message names the
    // button and the dialog's title.
    ASSERT_NE(button, nullptr) << name << " on " << titleOf(top()).toStdString();
    button->click();
    // 10 ms of test time so the click's handlers run and the dialog closes before the caller
    // checks.
    advance(10);
  }
  QString toast() {
    // Null when no toast shows; then the empty string is returned.
    const ToastWidget* shownToast = Toast::current(instance());
    return shownToast ? shownToast->message() : QString();
  }
  void tickRows(std::initializer_list<int> rows) {
    // Manage mode goes on before the taps so each tap ticks its row; the delete test then expects
    // `selectedRows()` to hold them.
    controller().manageMode.set(true);
    for (int p : rows) panel().onRowTap(p, Qt::NoModifier);
  }
  // A copy of the device's state at this moment; call again after `advance` to see later changes.
  zr::virt::VirtualDeviceState device() { return server->snapshot(); }
  std::string deviceName(int index) {
    const auto field = device().storedPreset(index).nameField();
    // The name field has a fixed size: the text stops at the first zero byte, or takes the whole
    // field when there is none.
    return std::string(field.begin(), std::find(field.begin(), field.end(), 0));
  }
  // A ".prst" file of the device's preset `index`.
  QString presetFile(const QString& name, int index) {
    // The file name is used as given, so tests can pick hidden names or other extensions.
    const QString path = files.filePath(name);
    const std::vector<uint8_t> bytes = device().storedPreset(index).bytes();
    // The file holds the device's stored bytes for that slot, so an import of it can be compared
    // byte for byte.
    EXPECT_TRUE(exportPresetToFilePath(instance(), path, bytes));
    return path;
  }
  // `qobject_cast` gives null when the top dialog holds other content.
  ImportAlertSheet* locationSheet() { return top() ? qobject_cast<ImportAlertSheet*>(top()->content()) : nullptr; }
  // Needs the location sheet on top; `locationSheet()` is not checked here.
  void tick(int slot) { locationSheet()->tick(slot, true); }

  // Removes itself and every file in it when the fixture ends.
  QTemporaryDir files;
  std::vector<double> progressLog;
  zr::Subscription progressSeen;
};

// ---- delete -------------------------------------------------------------------------------------

TEST_F(PresetFlows, DeletingFromATickedRowsMenuClearsEveryTickedRowAndTheirTicks) {
  tickRows({3, 4, 5});
  // Row 4 is one of the ticked rows, so the confirmation covers all three.
  panel().onRowOperate(PsOperate::DeletePreset, 4);
  EXPECT_EQ(titleOf(top()), "Delete");
  press("confirm");
  EXPECT_EQ(model().presetList[3].style, "") << "no style while the batch runs";
  EXPECT_EQ(titleOf(top()), "Delete") << "the progress dialog";
  advance(1'000);
  // Three rows give steps of 100/3 ≈ 33.33 and 200/3 ≈ 66.67, then 0 once the batch ends; these
  // are the last three values logged.
  ASSERT_GE(progressLog.size(), 3u);
  EXPECT_NEAR(progressLog[progressLog.size() - 3], 100.0 / 3, 0.01);
  EXPECT_NEAR(progressLog[progressLog.size() - 2], 200.0 / 3, 0.01);
  EXPECT_EQ(progressLog.back(), 0.0);
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(toast(), "Delete Preset Finished!");
  for (int p : {3, 4, 5}) {
    // A cleared slot reads back as "Korvane II PRO" with style "-", on the device and in the
    // window's list alike.
    EXPECT_EQ(deviceName(p), "Korvane II PRO");
    EXPECT_EQ(model().presetList[static_cast<std::size_t>(p)].name, "Korvane II PRO");
    EXPECT_EQ(model().presetList[static_cast<std::size_t>(p)].style, "-");
  }
  EXPECT_TRUE(panel().selectedRows().empty()) << "deleted rows stay ticked";
}

TEST_F(PresetFlows, CancelAndTheCloseButtonOfAConfirmationDoNothing) {
  // A copied preset must be set, or paste would not open its confirmation.
  model().copyPresetIndex = 2;
  // Each button is tried on the delete question and then on the paste question.
  for (const char* button : {"cancel", "close"}) {
    SCOPED_TRACE(button);
    panel().deletePreset(6);
    press(button);
    panel().pastePerset(6);
    press(button);
    EXPECT_EQ(dialogs(), 0);
  }
  EXPECT_TRUE(messagesTo(Control::kDeleteAddress).empty());
  EXPECT_TRUE(messagesTo(Control::kCopyAddress).empty());
  EXPECT_EQ(panel().deleteJob(), nullptr);
}

TEST_F(PresetFlows, ADeleteThatTimesOutWarnsAndReadsTheRowsAgain) {
  const QString style = model().presetList[7].style;
  // The device still carries out the delete but sends no answer on the operation address.
  server->addFault(ScriptedFault::silent({Control::kDeleteAddress, {}}).onlyAnswer({Control::kOperationAddress, {}}));
  panel().deletePreset(7);
  press("confirm");
  // The step times out between 2.9 s and 3.1 s: the progress dialog is still there at 2.9 s and
  // gone at 3.1 s.
  advance(2'900);
  EXPECT_EQ(dialogs(), 1);
  advance(200);
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(toast(), kTimeout);
  // Exactly one read of the preset list follows the time-out.
  EXPECT_EQ(messagesTo(Control::kPresetValueAddress, Control::kPresetList).size(), 1u);
  advance(500);
  // The device did clear it, without saying so: the re-read shows what it holds.
  EXPECT_EQ(model().presetList[7].name, "Korvane II PRO");
  EXPECT_NE(model().presetList[7].style, "") << style.toStdString();
}

TEST_F(PresetFlows, UnpluggingMidBatchEndsItAtTheNextTimeOut) {
  server->addFault(ScriptedFault::silent({Control::kDeleteAddress, {}}).onlyAnswer({Control::kOperationAddress, {}}));
  panel().deletePreset(1);
  press("confirm");
  // Unplugged right after the confirmation; the batch ends on its 3 s step time-out.
  harness.midi.unplugDevice();
  advance(3'100);
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(panel().deleteJob()->state, ZrModelOperate::kTimedOut);
}

TEST_F(PresetFlows, AnAcknowledgementThatComesAfterItsStepTimedOutChangesNothing) {
  // The acknowledgement comes 4 s late, after the 3 s step time-out has already fired.
  server->addFault(ScriptedFault::late({Control::kDeleteAddress, {}}, 4'000).onlyAnswer({Control::kOperationAddress, {}}));
  std::vector<int> states;
  zr::Subscription seen =
      instance().eventBus().on<ZrModelOperate>([&](const ZrModelOperate& job) { states.push_back(job.state); });
  tickRows({8});
  panel().deletePreset(9);
  press("confirm");
  advance(3'100);
  EXPECT_EQ(toast(), kTimeout);
  advance(2'000);  // the late acknowledgement has come
  // Only one state is published: the late acknowledgement neither ends the job again nor moves its
  // position past 0.
  EXPECT_EQ(states, std::vector<int>{ZrModelOperate::kTimedOut});
  EXPECT_EQ(panel().deleteJob()->position, 0);
}

// ---- paste --------------------------------------------------------------------------------------

TEST_F(PresetFlows, PasteCopiesTheSourceAndReadsThePlayedPresetAgain) {
  const int current = model().currentPresetIndex;
  const int target = current + 5;
  model().copyPresetIndex = 2;
  panel().pastePerset(target);
  EXPECT_EQ(titleOf(top()), "Paste");
  // Only messages sent from the confirmation on are counted below.
  clearSent();
  press("confirm");
  // Shown as it goes; told once the device has echoed it.
  EXPECT_EQ(model().presetList[static_cast<std::size_t>(target)].name, model().presetList[2].name);
  EXPECT_EQ(toast(), QString());
  int waited = 0;
  // Polls in 10 ms steps, for at most 1 s, until the toast appears.
  for (; toast().isEmpty() && waited < 1000; waited += 10) advance(10);
  EXPECT_EQ(toast(), "Paste Success");
  EXPECT_EQ(deviceName(target), deviceName(2));
  // No read of preset data within 80 ms of the toast; one by 110 ms.
  advance(80);
  EXPECT_TRUE(messagesTo(Control::kPresetDataAddress).empty());
  advance(30);
  const auto reads = messagesTo(Control::kPresetDataAddress);
  ASSERT_EQ(reads.size(), 1u);
  // The first 32-bit little-endian value of the read request is the preset number it asks for.
  EXPECT_EQ(zr::virt::readLe32(reads[0], 0), current) << "the preset being played is read again";
}

TEST_F(PresetFlows, APasteTheLibraryRefusesShowsNoSuccessAndReadsNothing) {
  model().copyPresetIndex = 2;
  // The library no longer knows the handle; the window's watch has not noticed yet.
  disConnectDevice(connected->pointer());
  panel().pastePerset(7);
  press("confirm");
  EXPECT_NE(toast(), "Paste Success");
  advance(200);
  // With the handle unknown to the library, no copy or data request reaches the device.
  EXPECT_TRUE(messagesTo(Control::kCopyAddress).empty());
  EXPECT_TRUE(messagesTo(Control::kPresetDataAddress).empty());
}

struct MoveBeforePaste {
  const char* what;
  // `from` and `to` are passed to `onReorder` as they stand.
  int from;  // filtered positions as the list reports them
  int to;
};

class PasteAfterReorder : public PresetFlows, public ::testing::WithParamInterface<MoveBeforePaste> {};

TEST_P(PasteAfterReorder, PastesThePresetThatWasCopied) {
  // The name is taken before the reorder moves presets between slots, and the copy is marked
  // before it, so the window must follow the copied preset through the move.
  const std::string copied = deviceName(5);
  model().copyPresetIndex = 5;
  panel().onReorder(GetParam().from, GetParam().to);
  // Time for the move and its echo before the paste.
  advance(300);
  clearSent();
  panel().pastePerset(10);
  press("confirm");
  advance(200);
  EXPECT_EQ(toast(), "Paste Success");
  EXPECT_EQ(deviceName(10), copied);
  EXPECT_EQ(model().presetList[10].name.toStdString(), copied);
}

// A row above the copied one moved below it, a row below moved above it, and the copied row itself
// moved.
INSTANTIATE_TEST_SUITE_P(Cases, PasteAfterReorder,
                         ::testing::Values(MoveBeforePaste{"ARowAboveMovedBelowIt", 2, 9},
                                           MoveBeforePaste{"ARowBelowMovedAboveIt", 8, 2},
                                           MoveBeforePaste{"TheCopiedRowItself", 5, 1}),
                         CaseName{});

TEST_F(PresetFlows, ADeletedCopiedPresetLeavesNothingToPaste) {
  model().copyPresetIndex = 5;
  panel().deletePreset(5);
  press("confirm");
  // The whole delete runs before the paste is tried.
  advance(1'000);
  ASSERT_EQ(deviceName(5), "Korvane II PRO");
  clearSent();
  panel().pastePerset(10);
  press("confirm");
  advance(200);
  EXPECT_TRUE(messagesTo(Control::kCopyAddress).empty());
  EXPECT_NE(toast(), "Paste Success");
  // Slot 10 was not overwritten with the cleared preset.
  EXPECT_NE(deviceName(10), "Korvane II PRO");
}

// ---- export -------------------------------------------------------------------------------------

TEST_F(PresetFlows, ExportingThreePresetsWritesFilesThatDecodeToTheDevicesBlockLists) {
  // The folder the picker returns, as if the user had chosen it.
  picker->folder = files.path();
  panel().startExport({0, 1, 2});
  EXPECT_EQ(titleOf(top()), "Export Preset");
  advance(2'000);
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(toast(), "Export Finished.");
  const std::shared_ptr<ZrModelExport> job = panel().exportJob();
  ASSERT_EQ(job->results.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Each written file is decoded back and its block list compared with what the device stores
    // for that slot.
    const ZrPrstDecoder::Result back = ZrPrstDecoder::decodeFile(job->results.at(i), ZrPrstDecoder::instanceDecompressor(instance()));
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(back.blockList, device().storedPreset(i).bytes());
  }
}

TEST_F(PresetFlows, ExportingAModifiedPresetOffersToSaveItFirst) {
  picker->folder = files.path();
  // Leaves the played preset edited, so exporting it first asks to save.
  modifyOnDevice();
  panel().startExport({0});
  EXPECT_EQ(titleOf(top()), "Save");
  // Cancel ends the export before any folder is asked for.
  press("cancel");
  EXPECT_EQ(picker->foldersAsked, 0);
  panel().startExport({0});
  // Confirm sends one save, then asks for the folder.
  press("confirm");
  EXPECT_EQ(messagesTo(Control::kSaveAddress).size(), 1u);
  EXPECT_EQ(picker->foldersAsked, 1);
}

TEST_F(PresetFlows, NoFolderChosenEndsTheExportSilently) {
  // No folder set on the picker: no dialog and no export job.
  panel().startExport({0});
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(panel().exportJob(), nullptr);
}

TEST_F(PresetFlows, ClosingTheExportQuestionSkipsThePresetLikeCancel) {
  server->edit([](zr::virt::VirtualDeviceState& state) {
    // Slot 1 gets a preset built with one block of that id; exporting it raises a question over
    // the progress dialog.
    auto preset = zr::virt::VirtualPreset::fromBytes(PresetBlockListBuilder::complete({}, {0x0A100002}, "Uses IR"));
    ASSERT_TRUE(preset);
    state.setStoredPreset(1, *preset);
  });
  picker->folder = files.path();
  panel().startExport({0, 1});
  advance(500);
  ASSERT_EQ(titleOf(top()), "Export Preset");
  ASSERT_NE(dialogButton(top(), "confirm"), nullptr) << "the question, over the progress dialog";
  // Close skips preset 1 as Cancel would; only preset 0's file is written and the job still ends
  // done.
  press("close");
  advance(500);
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(panel().exportJob()->state, ZrModelExport::kDone);
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files).size(), 1);
}

// Through the row's menu and the folder choice, as the user exports.
TEST_F(PresetFlows, AnExportThatCannotWriteItsFileWarnsUntilTheWarningIsClosed) {
  picker->folder = unwritableFolder();
  ZrPresetItem* row = panel().rowAt(0);
  ASSERT_NE(row, nullptr);
  // Goes through the row's context menu and the folder choice, as a user would.
  chooseFromContextMenu(row, row->nameRect().center(), "Export", 10);
  EXPECT_EQ(picker->foldersAsked, 1);
  advance(1'000);
  ASSERT_EQ(dialogs(), 1);
  EXPECT_EQ(titleOf(top()), "Export Preset");
  EXPECT_EQ(contentOf(top()), "1 preset file could not be written.");
  // The warning does not close by itself: 10 s later it is still shown and no toast has appeared.
  advance(10'000);
  EXPECT_EQ(contentOf(top()), "1 preset file could not be written.") << "still there to be read";
  EXPECT_EQ(toast(), "") << "no toast tells anything else";
  press("confirm");
  EXPECT_EQ(dialogs(), 0);
  // Only the blocking file is in the folder; nothing was written beside it.
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList{"not a folder"});
}

TEST_F(PresetFlows, AnExportThatCannotWriteItsFilesWarnsWithTheCount) {
  picker->folder = unwritableFolder();
  panel().startExport({0, 1});
  advance(2'000);
  // Two failed files give the plural text with the count.
  EXPECT_EQ(contentOf(top()), "2 preset files could not be written.");
}

TEST_F(PresetFlows, AnExportWithoutAReplyWarnsAfterFifteenSeconds) {
  server->addFault(ScriptedFault::silent({Control::kPresetExportAddress, {}}));
  picker->folder = files.path();
  panel().startExport({0});
  // The export waits 15 s for an answer: the dialog is up at 14.9 s and gone at 15.1 s.
  advance(14'900);
  EXPECT_EQ(dialogs(), 1);
  advance(200);
  EXPECT_EQ(dialogs(), 0);
  EXPECT_EQ(toast(), kTimeout);
}

TEST_F(PresetFlows, ATruncatedExportReplyIsCountedAsNotWritten) {
  // The export reply is cut short; the file counts as not written and none is created.
  server->addFault(ScriptedFault::truncated({Control::kPresetExportAddress, {}}, 30));
  picker->folder = files.path();
  panel().startExport({0});
  advance(1'000);
  EXPECT_EQ(contentOf(top()), "1 preset file could not be written.");
  EXPECT_TRUE(QDir(files.path()).entryList(QDir::Files).isEmpty());
}

// The import's IR question joins two sentences of the tables: the English
// full stop takes a space after it, the Chinese and Japanese marks none.
TEST(ImportIrQuestion, JoinsItsSentencesAsEachLanguageWrites) {
  // The English text must keep a space after the full stop.
  EXPECT_TRUE(ZrPresetListWidget::thirdPartyIrImportText(QStringLiteral("en_US")).contains(u"presets. You need"));
  for (const char* locale : {"zh_CN", "ja_JP"}) {
    const QString text = ZrPresetListWidget::thirdPartyIrImportText(QString::fromLatin1(locale));
    // The Chinese and Japanese texts must hold no ASCII space anywhere.
    EXPECT_FALSE(text.contains(u' ')) << locale << ": " << text.toStdString();
  }
}

// ---- import -------------------------------------------------------------------------------------

TEST_F(PresetFlows, ImportingThreeFilesWritesThemIntoTheChosenSlots) {
  picker->files = {presetFile("a.prst", 0), presetFile("b.prst", 1), presetFile("c.prst", 2)};
  const std::vector<std::string> names{deviceName(0), deviceName(1), deviceName(2)};
  panel().importPreset();
  ASSERT_NE(locationSheet(), nullptr);
  // The three files go into slots 20, 21 and 22, in the order chosen.
  for (int slot : {20, 21, 22}) tick(slot);
  press("import");
  EXPECT_EQ(titleOf(top()), "Importing presets, please wait...");
  // 10 ms from `press` plus 380 ms: the first write has not gone out 390 ms after the press.
  advance(380);  // 390 ms after the press
  EXPECT_TRUE(messagesTo(Control::kPresetExportAddress).empty());
  advance(1'500);
  EXPECT_EQ(dialogs(), 0) << "the progress dialog and the location alert close";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(deviceName(20 + i), names[static_cast<std::size_t>(i)]);
    // Each target slot holds the source slot's bytes exactly.
    EXPECT_EQ(device().storedPreset(20 + i).bytes(), device().storedPreset(i).bytes());
  }
}

TEST_F(PresetFlows, AFileRejectedAtItsStepIsToldOnceAndLeavesTheLocationAlertOpen) {
  const QString second = presetFile("b.prst", 1);
  picker->files = {presetFile("a.prst", 0), second};
  int rejections = 0;
  zr::Subscription seen = instance().eventBus().on<ZrModelOperate>([&](const ZrModelOperate& job) {
    if (job.state == ZrModelOperate::kRejected) ++rejections;
  });
  panel().importPreset();
  ASSERT_NE(locationSheet(), nullptr);
  for (int slot : {0, 1}) tick(slot);
  press("import");
  // Removed after the import starts but before the second file's step is reached.
  QFile::remove(second);  // gone before its step
  advance(1'500);
  EXPECT_EQ(rejections, 1);
  // Only the progress dialog closes, so the user can choose again.
  EXPECT_NE(locationSheet(), nullptr) << "only the progress dialog closed";
  EXPECT_EQ(dialogs(), 1);
  EXPECT_EQ(toast(), kWrongFile);
}

TEST_F(PresetFlows, AnImportTimeOutKeepsTheLocationAlertForAnotherTry) {
  // The device takes the import but drops its answer on the operation address.
  server->addFault(ScriptedFault::silent({Control::kPresetExportAddress, {}}).onlyAnswer({Control::kOperationAddress, {}}));
  picker->files = {presetFile("a.prst", 0)};
  panel().importPreset();
  tick(30);
  press("import");
  advance(3'500);
  EXPECT_EQ(toast(), kTimeout);
  ASSERT_NE(locationSheet(), nullptr);
  // The sheet keeps slot 30 ticked, so pressing Import again retries the same slot.
  EXPECT_EQ(locationSheet()->selection().getSelectLocation(), std::vector<int>{30});
  press("import");
  advance(1'000);
  // The retry gets its answer: every dialog closes.
  EXPECT_EQ(dialogs(), 0);
}

TEST_F(PresetFlows, FilesThatFailTheChecksEndTheImportBeforeAnyChoice) {
  const QString good = presetFile("good.prst", 0);
  // Writes `content` to a new file in the temporary folder and returns its path.
  auto write = [this](const char* name, const QByteArray& content) {
    QFile file(files.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  };
  // A valid preset under an extension in capitals.
  QFile::copy(good, files.filePath(QStringLiteral("upper.PRST")));
  // Raw bytes written as the older-format case below.
  const QByteArray older = QByteArray("TSRP") + QByteArray(4, '\0') + '\3' + QByteArray(4, '\0') + QByteArray("\x01\x00\x00\x00", 4);
  struct Case {
    const char* what;
    QStringList chosen;
  };
  const Case cases[] = {
      {"capital extension", {good, files.filePath(QStringLiteral("upper.PRST"))}},
      {"not Base64", {write("text.prst", "hello")}},
      {"an older-format file", {write("older.prst", older)}},
      {"a hidden file that fails", {write(".hidden.prst", "x"), good}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    picker->files = c.chosen;
    panel().importPreset();
    // Each case is refused with a warning before the location sheet opens.
    EXPECT_EQ(titleOf(top()), "Warning");
    press("close");
    EXPECT_EQ(dialogs(), 0);
  }
  // No case reaches the device.
  EXPECT_TRUE(messagesTo(Control::kPresetExportAddress).empty());
}

TEST_F(PresetFlows, AHiddenFileThatPassesIsLeftOutWithoutAWord) {
  const QString good = presetFile("good.prst", 0);
  // A hidden file that decodes is dropped silently; the sheet's header counts only the other file.
  picker->files = {presetFile(".hidden.prst", 1), good};
  panel().importPreset();
  ASSERT_NE(locationSheet(), nullptr);
  EXPECT_TRUE(locationSheet()->findChild<QLabel*>(QStringLiteral("header"))->text().endsWith("(0 / 1)"));
}

TEST_F(PresetFlows, MoreThan240FilesAreRefused) {
  const QString good = presetFile("good.prst", 0);
  for (int n : {241, 240}) {
    // The same file repeated `n` times: 241 are refused with a warning, 240 open the location
    // sheet.
    picker->files = QStringList(n, good);
    panel().importPreset();
    if (n == 241) {
      EXPECT_EQ(titleOf(top()), "Warning");
      press("close");
    } else {
      EXPECT_NE(locationSheet(), nullptr);
    }
  }
}

TEST_F(PresetFlows, TheThirdPartyIrQuestionChoosesWhichFilesAreImported) {
  server->edit([](zr::virt::VirtualDeviceState& state) {
    // Slot 5 gets a preset built with one block of that id, which `checkFilePath` reports as -2.
    auto preset = zr::virt::VirtualPreset::fromBytes(PresetBlockListBuilder::complete({}, {0x0A100013}, "Uses IR"));
    ASSERT_TRUE(preset);
    state.setStoredPreset(5, *preset);
  });
  const QString usesIr = presetFile("a uses ir.prst", 5);
  const QString plain = presetFile("b plain.prst", 0);
  EXPECT_EQ(panel().checkFilePath(usesIr), -2);
  EXPECT_EQ(panel().checkFilePath(plain), 0);
  struct Case {
    const char* button;
    const char* header;
  };
  // Cancel keeps only the plain file (0 / 1); Confirm keeps both (0 / 2).
  for (const Case& c : {Case{"cancel", "(0 / 1)"}, Case{"confirm", "(0 / 2)"}}) {
    SCOPED_TRACE(c.button);
    picker->files = {plain, usesIr};
    panel().importPreset();
    EXPECT_EQ(titleOf(top()), "Import Preset");
    press(c.button);
    ASSERT_NE(locationSheet(), nullptr);
    EXPECT_TRUE(locationSheet()->findChild<QLabel*>(QStringLiteral("header"))->text().endsWith(QLatin1String(c.header)));
    // Closes the location sheet so the next case starts with nothing open.
    press("cancel");
  }
}

}  // namespace
}  // namespace zr::test

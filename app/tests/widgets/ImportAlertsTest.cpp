// The import alerts: the file checks and the choice of slots on their own,
// the alerts offscreen in virtual time with a scripted file picker, and the
// IR and clone imports they start, through the real library to its virtual
// device, until the task closes both sheets.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "../support/ScriptedPicker.h"
#include "../task/WavBuilder.h"
#include "common/Task/ImportRecords.h"
#include "common/Task/ZrTaskManager.h"
#include "common/Task/ui/ImportDialogsUi.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrModelManagerCenter.h"
#include "runtime/ControllerRegistry.h"
#include "runtime/ui/AssetPixmap.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "virtual/VirtualDeviceServer.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/common/ui/ImageButton.h"
#include "widgets/common/ui/list_checkBox.h"
#include "widgets/common/zr_AlertWidget/ImportPresetRows.h"
#include "widgets/common/zr_AlertWidget/ImportSelection.h"
#include "widgets/common/zr_AlertWidget/ui/AlertSheets.h"
#include "widgets/common/zr_AlertWidget/ui/ImportAlertSheet.h"
#include "widgets/common/zr_AlertWidget/ui/ZrAlertWidget.h"

namespace {

// ---- the rules on their own

struct FileTypeCase {
  // File name as passed to the check, read as Latin-1.
  const char* name;
  // Whether checkFileLegality accepts this name on its own.
  bool passes;
};

TEST(ImportFileChecks, TheExtensionIsTheTextAfterTheLastDotInAnyCase) {
  for (const FileTypeCase& c : {FileTypeCase{"track.WAV", true}, FileTypeCase{"wav", true},
                                FileTypeCase{"a.wav.txt", false}, FileTypeCase{"cab.wave", false},
                                FileTypeCase{"noext", false}}) {
    // Each name is checked alone against wav. Case does not matter (track.WAV passes) and a bare
    // wav passes. Only the text after the last dot counts, so a.wav.txt and cab.wave fail, as does
    // a name without a dot.
    EXPECT_EQ(checkFileLegality({QString::fromLatin1(c.name)}, QStringLiteral("wav")), c.passes) << c.name;
  }
  // One wrong file fails the whole list, even when the other file matches.
  EXPECT_FALSE(checkFileLegality({QStringLiteral("a.wav"), QStringLiteral("b.nam")}, QStringLiteral("wav")));
}

TEST(ImportFileChecks, NamesTakeTheSlotNameSetOnly) {
  // Brackets, parentheses, spaces and the listed punctuation pass; $, /, a tab and the empty name
  // fail.
  for (const FileTypeCase& c :
       {FileTypeCase{"Cab [1] (x).wav", true}, FileTypeCase{"~!@#%.&^*,?_+-'\";:<=>\\`{}|.wav", true},
        FileTypeCase{"a$b.wav", false}, FileTypeCase{"a/b.wav", false}, FileTypeCase{"a\tb.wav", false},
        FileTypeCase{"", false}}) {
    EXPECT_EQ(isValidString(QString::fromLatin1(c.name)), c.passes) << c.name;
  }
  // A letter outside ASCII is refused even though it is printable.
  EXPECT_FALSE(isValidString(QStringLiteral("caf\u00e9.wav")));
}

// One row of the selection table: the setup, the steps applied in order, then the expected ticked
// slots, All Select state, and whether Import is allowed.
struct SelectionCase {
  const char* name;
  int files;
  // Slots ticked when the selection is built.
  std::vector<int> preselected;
  // True for the IR and clone alerts, where All Select ticks and unticks with the count; false for
  // the preset alert.
  bool followsCount;
  // Each step: a slot to set (then its new state), or -1 for All Select.
  std::vector<std::pair<int, bool>> steps;
  // Expected ticked slots, in ascending order.
  std::vector<int> chosen;
  bool allSelect;
  bool canImport;
};

TEST(ImportSelectionRules, FollowTheirTable) {
  // In the first row there are 3 files and slot 5 is preselected, so All Select keeps 5 and fills
  // the lowest clear slots, 0 and 1, to reach 3. In the third row a tick beyond the two files is
  // refused, leaving 3 and 4. In the sixth row two preselected rows for one file refuse any tick
  // yet still allow Import.
  const SelectionCase cases[] = {
      {"all select keeps the preselection and ticks the lowest clear slots", 3, {5}, true, {{-1, true}}, {0, 1, 5},
       true, true},
      {"unticking all select clears the preselected slot too", 3, {5}, true, {{-1, true}, {-1, false}}, {}, false,
       false},
      {"a third tick for two files is refused", 2, {}, true, {{3, true}, {4, true}, {6, true}}, {3, 4}, true, true},
      {"all select follows the count in the slot alerts", 2, {}, true, {{3, true}, {4, true}, {4, false}}, {3}, false,
       false},
      {"the preset alert leaves all select alone", 2, {}, false, {{3, true}, {4, true}}, {3, 4}, false, true},
      {"more preselected rows than files refuse a tick but allow Import", 1, {2, 7}, false, {{9, true}}, {2, 7},
       false, true},
      {"all select with enough ticked changes nothing", 1, {4}, true, {{-1, true}}, {4}, true, true},
  };
  for (const SelectionCase& c : cases) {
    // Every case uses 20 slots.
    ImportSelection selection(20, c.files, c.preselected, c.followsCount);
    for (auto [slot, on] : c.steps) {
      if (slot < 0) {
        selection.setAllSelect(on);
      } else {
        selection.setSelected(slot, on);
      }
    }
    EXPECT_EQ(selection.getSelectLocation(), c.chosen) << c.name;
    // The length getter must agree with the chosen list.
    EXPECT_EQ(selection.getSelectLenght(), static_cast<int>(c.chosen.size())) << c.name;
    EXPECT_EQ(selection.allSelect(), c.allSelect) << c.name;
    EXPECT_EQ(selection.canImport(), c.canImport) << c.name;
  }
}

TEST(ImportSelectionRules, ATickBeyondTheLimitIsRefusedAndNamedSo) {
  // Ten slots, one file, slot 0 ticked: a second tick is refused and unticking succeeds. Slot 10
  // lies past the last slot, 9, so ticking it is refused too.
  ImportSelection selection(10, 1, {0}, true);
  EXPECT_FALSE(selection.setSelected(1, true));
  EXPECT_TRUE(selection.setSelected(0, false));
  EXPECT_FALSE(selection.setSelected(10, true));  // not a slot
}

// ---- the alerts on a window

using zr::test::ScriptedPicker;

// Stands in for the preset list with 240 names, which sets the preset alert's row count.
struct FakePresetRows : ImportPresetRows {
  QStringList presetNames() const override {
    QStringList names;
    for (int i = 0; i < 240; ++i) names << QStringLiteral("Preset %1").arg(i);
    return names;
  }
};

// A 300-byte ramp with each byte raised by seed, wrapping in uint8_t, so files built with
// different seeds differ; the bytes are wrapped as a WAV data chunk.
zr::test::Bytes irFile(uint8_t seed) {
  zr::test::Bytes data = zr::test::ramp(300);
  for (auto& b : data) b = static_cast<uint8_t>(b + seed);
  return zr::test::wavFile({}, zr::test::dataChunk(data));
}

// Members are built in declaration order: the picker exists before the harness that is given it,
// and instance comes from that harness.
struct AlertFixture : ::testing::Test {
  QApplication& app = qtTestApp();
  std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
  zr::test::RealLibraryHarness h{{}, picker};
  zr::Instance& instance = h.instance();
  QWidget* home = new QWidget;
  std::unique_ptr<zr::Navigator> navigator = std::make_unique<zr::Navigator>(home);
  QTemporaryDir files;

  // The navigator is installed and shown before the dialogs. The IR and clone name lists are
  // filled to their full slot counts so each slot row has a name such as IR 3.
  AlertFixture() {
    zr::Navigator::install(instance, navigator.get());
    navigator->resize(1400, 740);
    navigator->show();
    navigator->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
    installDataModel(instance);
    zr::installImportDialogs(instance);
    ZrModelManagerCenter& c = catalogue();
    c.userIRList.clear();
    for (int i = 0; i < ZrModelManagerCenter::kUserIRSlots; ++i) c.userIRList.push_back({QStringLiteral("IR %1").arg(i)});
    c.userCloneList.clear();
    for (int i = 0; i < ZrModelManagerCenter::kUserCloneSlots; ++i)
      c.userCloneList.push_back({QStringLiteral("Clone %1").arg(i)});
  }
  // The navigator goes before the instance closes, and deferred deletions are then flushed so no
  // widget outlives the fixture.
  ~AlertFixture() override {
    navigator.reset();
    instance.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ZrModelManagerCenter& catalogue() { return instance.singletons().get<ZrModelManagerCenter>(); }

  // Writes the bytes into the temporary folder and returns the full path; the default content is
  // irFile(0).
  QString file(const QString& name, const zr::test::Bytes& bytes = irFile(0)) {
    QFile out(files.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return out.fileName();
  }

  // Advances the harness's virtual clock, then runs pending deleteLater calls so that closed
  // routes are really gone before the checks.
  void settle(int ms = 500) {
    h.advance(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Looks on the current route only. It returns the route's content if that is a T, or else the
  // first T among the route's descendants; it returns null when there is no route.
  template <class T>
  T* top() const {
    zr::Route* route = navigator->currentRoute();
    if (route == nullptr) return nullptr;
    if (auto* t = qobject_cast<T*>(route->content())) return t;
    return route->findChild<T*>();
  }
  ImportAlertSheet* alert() const { return top<ImportAlertSheet>(); }
  // The texts of the topmost route's labels.
  QStringList topTexts() const {
    QStringList texts;
    if (zr::Route* route = navigator->currentRoute())
      for (QLabel* l : route->findChildren<QLabel*>()) texts << l->text();
    return texts;
  }
  QString header() const { return alert()->findChild<QLabel*>(QStringLiteral("header"))->text(); }
  void click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center()); }
  // Found by object name on the open alert, so an alert must be showing.
  QAbstractButton& button(const char* name) const {
    return *alert()->findChild<QAbstractButton*>(QString::fromLatin1(name));
  }
};

struct PickCase {
  const char* name;
  QStringList files;  // created in the folder; "missing:" names are not
  // nullptr means the choice ends with no warning at all.
  const char* warning;
};

// Every early end shows its own warning (or none), opens no alert and
// leaves no loading dialog behind.
TEST_F(AlertFixture, EachFaultyChoiceEndsWithItsWarningAndNoAlert) {
  QStringList many;
  for (int i = 0; i < 21; ++i) many << QStringLiteral("f%1.wav").arg(i);
  const PickCase cases[] = {
      {"cancelled", {}, nullptr},
      {"wrong type", {"a.wav", "b.txt"}, "Wrong file type"},
      {"too many", many, "The number of files imported into IR cannot exceed 20"},
      {"bad name", {"a.wav", "caf\u00e9.wav"},
       "The audio file name you selected contains unsupported characters. Please try again."},
      {"unreadable", {"a.wav", "missing:b.wav"}, "The file cannot be read. Please try again."},
  };
  for (const PickCase& c : cases) {
    picker->answer.clear();
    for (const QString& f : c.files)
      picker->answer << (f.startsWith(u"missing:") ? files.filePath(f.mid(8)) : file(f));
    // The returned handle must be finished after the settle, whatever the case.
    auto done = ZrAlertWidget::getIrManageView(instance);
    settle();
    EXPECT_TRUE(done.isDone()) << c.name;
    EXPECT_EQ(alert(), nullptr) << c.name;
    if (c.warning == nullptr) {
      // A cancel leaves only the home route.
      EXPECT_EQ(navigator->routeCount(), 1) << c.name;
      continue;
    }
    EXPECT_EQ(navigator->routeCount(), 2) << c.name << ": the warning only, the loading dialog gone";
    EXPECT_TRUE(topTexts().contains(QString::fromUtf8(c.warning))) << c.name;
    // The warning is removed so the next case starts from the home route.
    navigator->currentRoute()->remove();
    settle();
  }
  // The first request asked for wav files and allowed more than one.
  EXPECT_EQ(picker->asked.front().extensions, QStringList{QStringLiteral("wav")});
  EXPECT_TRUE(picker->asked.front().multiple);
}

TEST_F(AlertFixture, TwentyIrFilesAreAcceptedAndElevenClonesRefused) {
  // Twenty is the IR limit and is accepted with nothing preselected, hence 0 / 20. Eleven clones
  // pass the clone limit of ten and end in a warning route instead of an alert.
  for (int i = 0; i < 20; ++i) picker->answer << file(QStringLiteral("f%1.wav").arg(i));
  ZrAlertWidget::getIrManageView(instance);
  settle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(header(), "Select Location (0 / 20)");
  alert()->closeRoute();
  settle();

  picker->answer.clear();
  for (int i = 0; i < 11; ++i) picker->answer << file(QStringLiteral("m%1.nam").arg(i));
  ZrAlertWidget::getCloneManageView(instance);
  settle();
  EXPECT_EQ(alert(), nullptr);
  EXPECT_TRUE(topTexts().contains(QStringLiteral("The number of Clone (.NAM) files imported cannot exceed 10")));
}

TEST_F(AlertFixture, RowsTickUntilEveryFileHasASlotThenRefuseWithAToast) {
  picker->answer = {file(QStringLiteral("a.wav")), file(QStringLiteral("b.wav"))};
  // The second argument preselects slot 4, so with two files the header starts at 1 / 2.
  ZrAlertWidget::getIrManageView(instance, 4);
  settle();
  ImportAlertSheet* sheet = alert();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->selection().slotCount(), 20);
  EXPECT_EQ(sheet->slotRow(4).text(), "IR 4");
  EXPECT_TRUE(sheet->slotRow(4).isSelected());
  EXPECT_EQ(header(), "Select Location (1 / 2)");
  // Import does nothing while a file has no slot: grey text, dark picture.
  const auto& import = static_cast<ImageButton&>(button("import"));
  EXPECT_EQ(import.palette().color(QPalette::ButtonText), QColor::fromRgba(0xFF9E9E9E));
  EXPECT_GT(import.picture().toImage().pixelColor(50, 20).alpha(), 0);
  click(button("import"));
  settle();
  EXPECT_EQ(catalogue().irImportText.value(), QString());

  // Row 9 is scrolled into view first so the click lands on it.
  sheet->list().ensureWidgetVisible(&sheet->slotRow(9));
  click(sheet->slotRow(9));
  // Ticking row 9 meets the file count, so All Select ticks itself and the import text takes the
  // active colour.
  EXPECT_EQ(header(), "Select Location (2 / 2)");
  EXPECT_TRUE(sheet->allSelectBox().isSelected());
  EXPECT_EQ(import.palette().color(QPalette::ButtonText), QColor::fromRgba(0xFFF4B755));
  // Usable, it keeps its button shape: the picture as it is.
  const QImage ok =
      zr::assetPixmap(instance.assets(), QStringLiteral("assets/image/common/window_bg_ok.png"), {100, 40}).toImage();
  EXPECT_GT(ok.pixelColor(50, 20).alpha(), 0);
  // The usable button's picture must equal the asset scaled to 100 by 40.
  EXPECT_EQ(import.picture().toImage(), ok);

  // A third tick for two files is refused and raises a warning toast.
  click(sheet->slotRow(10));
  EXPECT_FALSE(sheet->slotRow(10).isSelected());
  ASSERT_NE(Toast::current(instance), nullptr);
  EXPECT_EQ(Toast::current(instance)->message(),
            "The selected locations are already more than the IR files you selected.");
  EXPECT_EQ(Toast::typeOf(*Toast::current(instance)), ToastMessageType::warning);

  // All Select off clears every slot, the preselected one too.
  click(sheet->allSelectBox());
  EXPECT_EQ(sheet->selection().getSelectLocation(), std::vector<int>{});
  EXPECT_FALSE(sheet->slotRow(4).isSelected());
  // Turning All Select back on ticks the lowest clear slots, 0 and 1, for the two files.
  click(sheet->allSelectBox());
  EXPECT_EQ(sheet->selection().getSelectLocation(), (std::vector<int>{0, 1}));
}

TEST_F(AlertFixture, AnEmptySlotIsListedByItsNumber) {
  // The names at slots 3 and 9 are cleared so that those rows show their numbered label.
  catalogue().userIRList.at(3).name.clear();
  catalogue().userCloneList.at(9).name.clear();
  struct Case {
    bool clone;
    const char* file;
    int slot;
    const char* label;
  };
  // A named slot shows its name. An empty one shows its number counted from 1 in two digits, so IR
  // slot 3 shows 04 and clone slot 9 shows 10.
  for (const Case& c : {Case{false, "a.wav", 2, "IR 2"}, Case{false, "a.wav", 3, "04"},
                        Case{true, "m.nam", 8, "Clone 8"}, Case{true, "m.nam", 9, "10"}}) {
    picker->answer = {file(QString::fromLatin1(c.file))};
    if (c.clone) {
      ZrAlertWidget::getCloneManageView(instance);
    } else {
      ZrAlertWidget::getIrManageView(instance);
    }
    settle();
    ASSERT_NE(alert(), nullptr) << c.slot;
    EXPECT_EQ(alert()->slotRow(c.slot).text(), QString::fromLatin1(c.label)) << c.clone << " " << c.slot;
    alert()->closeRoute();
    settle();
  }
}

TEST_F(AlertFixture, CancelAndATapOnTheLayerCloseTheAlertAndStartNothing) {
  picker->answer = {file(QStringLiteral("a.wav"))};
  // The first pass clicks cancel; the second clicks the route at (5, 5), on the layer outside the
  // sheet.
  for (bool layer : {false, true}) {
    ZrAlertWidget::getIrManageView(instance, 0);
    settle();
    ASSERT_NE(alert(), nullptr);
    if (layer) {
      QTest::mouseClick(navigator->currentRoute(), Qt::LeftButton, {}, QPoint(5, 5));
    } else {
      click(button("cancel"));
    }
    settle();
    EXPECT_EQ(alert(), nullptr) << layer;
    EXPECT_EQ(navigator->routeCount(), 1) << layer;
  }
  // Neither way queues a task.
  EXPECT_TRUE(ZrTaskMangager::of(instance).taskQueue().empty());
}

struct PresetFixture : AlertFixture {
  // The fake row source is registered on the instance's controllers so that the preset alert lists
  // its 240 names.
  PresetFixture() { instance.controllers().put<ImportPresetRows>(std::make_unique<FakePresetRows>()); }
  std::vector<std::vector<int>> imports;
  // Opens the preset alert with made-up .prst paths and a callback that records each slot list the
  // Import button hands over.
  ImportAlertSheet* open(const std::vector<int>& preselected, int files) {
    QStringList paths;
    for (int i = 0; i < files; ++i) paths << QStringLiteral("/p%1.prst").arg(i);
    ZrAlertWidget::getImprtAlert(instance, preselected, paths, [this](const std::vector<int>& s) { imports.push_back(s); });
    settle();
    return alert();
  }
};

TEST_F(PresetFixture, ListsEveryPresetAndHandsTheChosenSlotsToItsCaller) {
  ImportAlertSheet* sheet = open({130}, 2);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->selection().slotCount(), 240);
  // A row's text is the preset number for its index, five spaces, then the name.
  EXPECT_EQ(sheet->slotRow(0).text(), getPresetNumberWithIndex(0) + QStringLiteral("     Preset 0"));
  EXPECT_EQ(header(), "Select Preset import Location (1 / 2)");
  // The first chosen row is at the top of the list.
  EXPECT_EQ(sheet->list().verticalScrollBar()->value(), sheet->slotRow(130).y());
  // Rows are spaced kHeight plus 5 apart, so row 130 starts at 130 times that, which is also the
  // scroll offset.
  EXPECT_EQ(sheet->slotRow(130).y(), 130 * (List_checkBox::kHeight + 5));

  click(sheet->slotRow(131));
  EXPECT_FALSE(sheet->allSelectBox().isSelected());  // the preset alert leaves it alone
  click(button("import"));
  // The caller gets the ticked slots 130 and 131, and the sheet stays open.
  EXPECT_EQ(imports, (std::vector<std::vector<int>>{{130, 131}}));
  EXPECT_EQ(alert(), sheet);  // it stays: the caller decides what follows

  // Only the close button takes the sheet down.
  click(button("close"));
  settle();
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(PresetFixture, MorePreselectedRowsThanFilesWarnInsteadOfImporting) {
  // Three preselected rows for two files: ticking a fourth is refused with a toast. Import then
  // opens a warning dialog with the same text instead of calling back.
  ImportAlertSheet* sheet = open({3, 4, 5}, 2);
  ASSERT_NE(sheet, nullptr);
  click(sheet->slotRow(6));
  EXPECT_FALSE(sheet->slotRow(6).isSelected());
  EXPECT_EQ(Toast::current(instance)->message(),
            "The selected locations are already more than the preset files you selected.");
  click(button("import"));
  settle();
  EXPECT_TRUE(imports.empty());
  EXPECT_TRUE(topTexts().contains(QStringLiteral("Warning")));
  EXPECT_TRUE(
      topTexts().contains(QStringLiteral("The selected locations are already more than the preset files you selected.")));
}

// ---- the imports they start, on the virtual device

struct ImportOnDevice : AlertFixture {
  // Connects to the virtual device and waits 3 seconds of virtual time for the after-connect load,
  // which must refill both name lists to their full slot counts.
  void SetUp() override {
    ASSERT_NE(h.connect(), nullptr);
    settle(3000);  // the after-connect load brings the device's slot names
    ASSERT_EQ(catalogue().userIRList.size(), static_cast<std::size_t>(ZrModelManagerCenter::kUserIRSlots));
    ASSERT_EQ(catalogue().userCloneList.size(), static_cast<std::size_t>(ZrModelManagerCenter::kUserCloneSlots));
  }
  // Built with the fixture, before SetUp connects, so the virtual device is already served when
  // h.connect() runs.
  zr::virt::VirtualDeviceServer& device = h.midi.serveDevice(&h.scheduler);
  // Device messages in arrival order, filtered to one address.
  std::vector<zr::virt::DeviceMessage> received(uint32_t address) const {
    std::vector<zr::virt::DeviceMessage> out;
    for (auto& m : h.midi.deviceMessages())
      if (m.address == address) out.push_back(m);
    return out;
  }
};

TEST_F(ImportOnDevice, AnIrImportRunsUnderItsProgressSheetWhichClosesWithTheAlert) {
  // Two WAV files with different seeds, ticked into slots 2 and 7.
  picker->answer = {file(QStringLiteral("Cab A.wav"), irFile(1)), file(QStringLiteral("Cab B.wav"), irFile(2))};
  ZrAlertWidget::getIrManageView(instance);
  settle();
  ImportAlertSheet* sheet = alert();
  ASSERT_NE(sheet, nullptr);
  click(sheet->slotRow(2));
  click(sheet->slotRow(7));
  click(button("import"));
  // Right after Import the progress text is 0/2 and a progress sheet sits above the alert, so
  // home, alert and progress make three routes.
  EXPECT_EQ(catalogue().irImportText.value(), "0/2");
  ProgressSheet* progress = top<ProgressSheet>();
  ASSERT_NE(progress, nullptr);
  // A QPointer turns null when its widget is deleted, which is how the closing of both sheets is
  // seen later.
  QPointer<QWidget> progressRoute = navigator->currentRoute();
  QPointer<ImportAlertSheet> alertSheet = sheet;
  EXPECT_EQ(navigator->routeCount(), 3);

  settle(3000);
  // After 3 seconds each file has been written once to the IR address and the slots take the file
  // names without .wav. Both sheets are gone and the task queue is empty.
  const auto uploads = received(zr::import::kIrWriteAddress);
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(catalogue().userIRList.at(2).name, "Cab A");
  EXPECT_EQ(catalogue().userIRList.at(7).name, "Cab B");
  EXPECT_TRUE(progressRoute.isNull());
  EXPECT_TRUE(alertSheet.isNull());
  EXPECT_EQ(navigator->routeCount(), 1);
  EXPECT_TRUE(ZrTaskMangager::of(instance).taskQueue().empty());
}

// The clone task starts under its progress sheet; an unplug ends it and
// closes exactly its two sheets.
TEST_F(ImportOnDevice, ACloneImportStartsItsTaskAndAnUnplugClosesBothSheets) {
  // A two-byte .nam file holding {} is imported into the preselected slot 3.
  picker->answer = {file(QStringLiteral("Amp.nam"), {'{', '}'})};
  ZrAlertWidget::getCloneManageView(instance, 3);
  settle();
  ImportAlertSheet* sheet = alert();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->slotRow(3).isSelected());
  click(button("import"));
  EXPECT_EQ(catalogue().cloneImportText.value(), "0/1");
  ASSERT_NE(top<ProgressSheet>(), nullptr);
  EXPECT_EQ(navigator->routeCount(), 3);
  // After 400 ms the head of the queue is the clone task.
  settle(400);
  ASSERT_FALSE(ZrTaskMangager::of(instance).taskQueue().empty());
  EXPECT_EQ(ZrTaskMangager::of(instance).head()->kind(), "CLONE");

  // Unplugging ends the task; within 2 seconds the queue empties and both the alert and the
  // progress sheet close.
  h.midi.unplugDevice();
  settle(2000);
  EXPECT_TRUE(ZrTaskMangager::of(instance).taskQueue().empty());
  EXPECT_EQ(alert(), nullptr);
  EXPECT_EQ(top<ProgressSheet>(), nullptr);
}

}  // namespace

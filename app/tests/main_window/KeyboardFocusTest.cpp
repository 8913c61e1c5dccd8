// Where the keyboard goes when the librarian's dialogs close and its tabs
// change, and what Return and Tab do in each kind of value field, driven by
// the mouse and the keyboard on the main window's page (and its settings
// windows) against the real library and its stateful virtual device. A
// value field that gets the focus unasked turns the next key into a
// parameter write, and a commit of an unchanged value marks the preset
// edited on the device.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "../model/PresetBlockListBuilder.h"
#include "../multi_window/SettingsWindowsOnLibrary.h"
#include "LibrarianFixture.h"
#include "model/preset_batch/ZrModelExport.h"
#include "model/ZrModelManagerCenter.h"
#include "pages/main_window/algorithm_model_edit/ZrAlgorithmModelEdit.h"
#include "pages/main_window/effect_chain/ChainMenuEntry.h"
#include "pages/main_window/effect_chain/EffectController.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "pages/main_window/effect_chain/Effect.h"
#include "pages/main_window/effect_chain/EffectMenuWidget.h"
#include "pages/main_window/preset_settings/PresetSettingsbody.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "virtual/VirtualPreset.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/menu/ZrMenuActions.h"
#include "zr_components_package/ui/zr_slider.h"
#include "widgets/common/ui/SliderControl.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/common/ui/ZrTextField.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/ui/ZrReorderableListView.h"
#include "widgets/ui/toggle_button.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;

class KeyboardFocus : public ConnectedLibrarian {
 protected:
  void SetUp() override {
    ConnectedLibrarian::SetUp();
    // A preset loaded by a click, as a user starts.
    clickRow(3);
    advance(500);
    ASSERT_EQ(model().currentPresetIndex, 3);
    clearSent();
  }

  zr::Route* top() { return topDialog(*shown.navigator); }
  // Right-clicks row `i` and picks `entry` from its menu.
  void chooseFromRowMenu(int i, const char* entry) {
    ZrPresetItem* row = panel().rowAt(i);
    ASSERT_NE(row, nullptr);
    chooseFromContextMenu(row, row->nameRect().center(), entry, 500);
  }
  void clickTab(const QString& label) {
    for (auto* tab : panel().findChildren<ZrToggleButton*>()) {
      if (tab->label() != label) continue;
      QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
      advance(200);
      return;
    }
    ADD_FAILURE() << "no tab " << label.toStdString();
  }
  // A key typed wherever the keyboard is now, as the window system sends it.
  void type(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : shown.navigator.get(), key);
    advance(200);
  }
  bool focusInList() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* list = panel().listView();
    return focus != nullptr && (focus == list || list->isAncestorOf(focus));
  }
  std::string focusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? "none" : std::string(focus->metaObject()->className()) + " '" +
                                           focus->objectName().toStdString() + "'";
  }
  // Whether the played preset's row shows the edited mark.
  bool marked() {
    const int f = controller().getFilteredItemsForListModelsIndex(model().currentPresetIndex);
    ZrPresetItem* row = panel().rowAt(f);
    return row != nullptr && row->shownName().endsWith(QStringLiteral(" *"));
  }
  // Whether the device received anything since clearSent.
  bool anythingSent() {
    harness.scheduler.advance(kLibraryFlushMs);
    return !harness.midi.deviceMessages().empty();
  }
  void expectNothingEdited() {
    EXPECT_TRUE(messagesTo(Control::kPresetValueAddress, Control::kParameterValue).empty());
    EXPECT_FALSE(server->snapshot().edited());
    EXPECT_EQ(model().currentPreset->edited, 0);
    EXPECT_FALSE(marked());
    EXPECT_EQ(top(), nullptr) << "a save question";
  }

 public:
  // Renames row 5 through its menu and the sheet's OK, or Return typed
  // right after the name, and sees the row take the name.
  void renameRow5(bool byReturn) {
    chooseFromRowMenu(5, "Rename");
    ASSERT_NE(top(), nullptr);
    auto* name = top()->content()->findChild<ZrTextField*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    ASSERT_TRUE(name->hasFocus());
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("Night Drive"));
    if (byReturn) {
      QTest::keyClick(name, Qt::Key_Return);
    } else {
      QTest::mouseClick(dialogButton(top(), "ok"), Qt::LeftButton);
    }
    advance(500);
    ASSERT_EQ(top(), nullptr);
    EXPECT_EQ(model().presetList.at(5).name, QStringLiteral("Night Drive"));
  }
  void renameRow5() { renameRow5(false); }
  void renameRow5ByReturn() { renameRow5(true); }
  // Copies row 1 and pastes it over row 6 through their menus and the question.
  void pasteRow1OnRow6() {
    chooseFromRowMenu(1, "Copy");
    chooseFromRowMenu(6, "Paste");
    QAbstractButton* ok = dialogButton(top(), "confirm");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    advance(500);
  }
};

// Rename's OK and Paste's Continue, each through its row's menu.
struct DialogCase {
  const char* name;
  void (KeyboardFocus::*answer)();
};
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class DialogsGiveTheKeyboardBack : public KeyboardFocus, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogsGiveTheKeyboardBack, ToTheListAndAKeyThenChangesNoParameter) {
  (this->*GetParam().answer)();
  ASSERT_EQ(top(), nullptr);
  EXPECT_TRUE(focusInList()) << "the keyboard is at " << focusName();
  type(Qt::Key_9);
  // A right click on the list takes the keyboard: a value field holding it
  // would commit now.
  QTest::mouseClick(panel().rowAt(8), Qt::RightButton, {}, panel().rowAt(8)->nameRect().center());
  advance(static_cast<int>(ContextMenu::kOpeningMs));
  QTest::keyClick(top(), Qt::Key_Escape);
  advance(500);
  expectNothingEdited();
}

INSTANTIATE_TEST_SUITE_P(Flows, DialogsGiveTheKeyboardBack,
                         ::testing::Values(DialogCase{"Rename", &KeyboardFocus::renameRow5},
                                           DialogCase{"RenameByReturn", &KeyboardFocus::renameRow5ByReturn},
                                           DialogCase{"Paste", &KeyboardFocus::pasteRow1OnRow6}),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

TEST_F(KeyboardFocus, LeavingTheIrTabAndComingBackMarksNothing) {
  clickTab(QStringLiteral("IR(20)"));
  clickTab(QStringLiteral("Preset List"));
  EXPECT_TRUE(focusInList()) << "the keyboard is at " << focusName();
  type(Qt::Key_9);
  expectNothingEdited();
  // The next preset comes without the save question.
  clickRow(4);
  advance(500);
  EXPECT_EQ(top(), nullptr);
  EXPECT_EQ(model().currentPresetIndex, 4);
}

// The save question is answered with the mouse only: Return and Enter,
// where the keyboard is, pick neither answer and switch nothing. Escape is
// no answer either but its close cross: the preset and its edit stay.
TEST_F(KeyboardFocus, TheSaveQuestionTakesNoAnswerFromTheKeyboard) {
  modifyOnDevice();
  clearSent();
  clickRow(4);
  advance(500);
  QPointer<zr::Route> question = top();
  ASSERT_NE(question, nullptr);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) type(key);
  EXPECT_EQ(top(), question);
  type(Qt::Key_Escape);
  EXPECT_FALSE(question && question->isActive());
  EXPECT_EQ(controller().selectedIndex.value(), 3);
  EXPECT_EQ(model().currentPreset->edited, 1);
  EXPECT_TRUE(switchesSent().empty());
  EXPECT_TRUE(messagesTo(Control::kSaveAddress).empty());
  clickRow(4);
  advance(500);
  question = top();
  ASSERT_NE(question, nullptr);
  QTest::mouseClick(dialogButton(question, "cancel"), Qt::LeftButton);
  advance(500);
  EXPECT_EQ(controller().selectedIndex.value(), 4);
  EXPECT_EQ(switchesSent(), std::vector<int>{4});
}

// ---- a question closed ---------------------------------------------------------------------------

// Every question with a close cross, opened as the user opens it, then
// closed by that cross or by Escape typed where the keyboard is: both do
// the same. Nothing changes on the device and the preset played keeps its
// edit; after a save question the list's keys work on (the next arrow asks
// again, and its Cancel switches); the overwrite questions open no file
// choice; the export's question skips its preset, so no file is written.
class QuestionClosed;
struct Question {
  const char* name;
  // Opens the question: it is the top route then.
  void (QuestionClosed::*open)();
  // What its close leaves besides what every close leaves.
  void (QuestionClosed::*left)();
};
void PrintTo(const Question& q, std::ostream* out) { *out << q.name; }
struct Closing {
  const char* name;
  bool byEscape;
};
void PrintTo(const Closing& c, std::ostream* out) { *out << c.name; }

class QuestionClosed : public KeyboardFocus, public ::testing::WithParamInterface<std::tuple<Question, Closing>> {
 public:
  // Down pressed where the keyboard is and released where it is then, as
  // a user's key reaches the window while a question opens.
  void stepDown() {
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Down);
    advance(200);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Down);
    advance(200);
  }

  void saveQuestionOfAClick() {
    modifyOnDevice();
    clickRow(4);
    advance(500);
  }
  void saveQuestionOfAnArrow() {
    modifyOnDevice();
    ASSERT_TRUE(focusInList()) << "the keyboard is at " << focusName();
    stepDown();
  }
  void deleteQuestion() { chooseFromRowMenu(6, "Delete"); }
  void pasteQuestion() {
    chooseFromRowMenu(1, "Copy");
    chooseFromRowMenu(6, "Paste");
  }
  void irSlotQuestion() {
    server->edit([](zr::virt::VirtualDeviceState& state) { state.setIrName(2, "Room Mic"); });
    model().requestUserIrList();
    advance(300);
    instance().controllers().find<ListSelectedController>().selectedIndex().set(1);
    advance(20);
    QWidget* row = panel().irTab()->findChild<QWidget*>(QStringLiteral("irRow2"));
    ASSERT_NE(row, nullptr);
    chooseFromContextMenu(row, row->rect().center(), "Import IR", 200);
  }
  // The device ships clones in slots 1 to 3.
  void cloneSlotQuestion() {
    auto& chain = instance().controllers().find<EffectController>();
    chain.coverEffect(chain.newEffect(QStringLiteral("CLONE")), 0);
    advance(500);
    chain.setCurrentIndex(0);
    advance(200);
    auto* editor = static_cast<ZrAlgorithmModelEdit*>(page->modelEditor());
    ContextMenu* menu = editor->openCloneMenu(1, editor->modelList()->mapToGlobal(QPoint(10, 40)));
    ASSERT_NE(menu, nullptr);
    auto* import = menu->findChild<ChainMenuEntry*>(QStringLiteral("Import Clone"));
    ASSERT_NE(import, nullptr);
    QTest::mouseClick(import, Qt::LeftButton);
    advance(400);
  }
  // Row 1's preset uses a user IR, which an export leaves out.
  void exportQuestion() {
    server->edit([](zr::virt::VirtualDeviceState& state) {
      auto preset = zr::virt::VirtualPreset::fromBytes(PresetBlockListBuilder::complete({}, {0x0A100002}, "Uses IR"));
      ASSERT_TRUE(preset);
      state.setStoredPreset(1, *preset);
    });
    ASSERT_TRUE(folder.isValid());
    picker->folder = folder.path();
    chooseFromRowMenu(1, "Export");
    advance(500);
  }

  void keysWorkOn() {
    ASSERT_TRUE(focusInList()) << "the keyboard is at " << focusName();
    stepDown();
    zr::Route* again = top();
    ASSERT_NE(again, nullptr) << "the next arrow asks again";
    QTest::mouseClick(dialogButton(again, "cancel"), Qt::LeftButton);
    advance(500);
    EXPECT_EQ(switchesSent(), std::vector<int>{4});
  }
  void nothingDeletedOrCopied() {
    EXPECT_TRUE(messagesTo(Control::kDeleteAddress).empty());
    EXPECT_TRUE(messagesTo(Control::kCopyAddress).empty());
  }
  void noFileChoice() { EXPECT_TRUE(picker->asked.empty()); }
  void noFileWritten() {
    ASSERT_NE(panel().exportJob(), nullptr);
    EXPECT_EQ(panel().exportJob()->state, ZrModelExport::kDone);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
  }

  QTemporaryDir folder;
};

TEST_P(QuestionClosed, ByEscapeAsByItsCloseCross) {
  const auto& [question, closing] = GetParam();
  ASSERT_NO_FATAL_FAILURE((this->*question.open)());
  QPointer<zr::Route> asked = top();
  ASSERT_NE(asked, nullptr);
  ASSERT_NE(dialogButton(asked, "cancel"), nullptr) << "a question";
  ASSERT_TRUE(model().currentPreset);
  const zr::virt::VirtualDeviceState before = server->snapshot();
  const int played = before.currentIndex();
  const int edited = model().currentPreset->edited;
  const QString name6 = model().presetList.at(6).name;
  clearSent();
  picker->asked.clear();
  if (closing.byEscape) {
    type(Qt::Key_Escape);
  } else {
    QTest::mouseClick(dialogButton(asked, "close"), Qt::LeftButton);
  }
  advance(1000);
  EXPECT_FALSE(asked && asked->isActive());
  EXPECT_EQ(top(), nullptr);
  const zr::virt::VirtualDeviceState after = server->snapshot();
  EXPECT_EQ(after.writesTaken().size(), before.writesTaken().size());
  EXPECT_EQ(after.savesTaken().size(), before.savesTaken().size());
  EXPECT_EQ(after.currentIndex(), before.currentIndex());
  EXPECT_EQ(after.edited(), before.edited());
  EXPECT_EQ(after.workingCopy(), before.workingCopy());
  EXPECT_TRUE(switchesSent().empty());
  EXPECT_TRUE(messagesTo(Control::kSaveAddress).empty());
  EXPECT_EQ(model().currentPresetIndex, played);
  EXPECT_EQ(controller().selectedIndex.value(), played);
  ASSERT_TRUE(model().currentPreset);
  EXPECT_EQ(model().currentPreset->edited, edited);
  EXPECT_EQ(model().presetList.at(6).name, name6);
  (this->*question.left)();
}

INSTANTIATE_TEST_SUITE_P(
    Questions, QuestionClosed,
    ::testing::Combine(
        ::testing::Values(
            Question{"SaveOfAClick", &QuestionClosed::saveQuestionOfAClick, &QuestionClosed::keysWorkOn},
            Question{"SaveOfAnArrow", &QuestionClosed::saveQuestionOfAnArrow, &QuestionClosed::keysWorkOn},
            Question{"Delete", &QuestionClosed::deleteQuestion, &QuestionClosed::nothingDeletedOrCopied},
            Question{"Paste", &QuestionClosed::pasteQuestion, &QuestionClosed::nothingDeletedOrCopied},
            Question{"IrSlotOverwrite", &QuestionClosed::irSlotQuestion, &QuestionClosed::noFileChoice},
            Question{"CloneSlotOverwrite", &QuestionClosed::cloneSlotQuestion, &QuestionClosed::noFileChoice},
            Question{"ExportWithoutIr", &QuestionClosed::exportQuestion, &QuestionClosed::noFileWritten}),
        ::testing::Values(Closing{"CloseCross", false}, Closing{"Escape", true})),
    [](const ::testing::TestParamInfo<std::tuple<Question, Closing>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The overwrite questions of a slot's "Import" name the slot whose menu was
// used (slot 3 of the IRs, slot 2 of the clones), not the one drawn selected.
class SlotQuestionNames : public QuestionClosed {};

TEST_P(SlotQuestionNames, TheSlotWhoseMenuWasUsed) {
  const Question& question = std::get<0>(GetParam());
  ASSERT_NO_FATAL_FAILURE((this->*question.open)());
  zr::Route* asked = top();
  ASSERT_NE(asked, nullptr);
  auto* subject = asked->content()->findChild<QLabel*>(QStringLiteral("subject"));
  ASSERT_NE(subject, nullptr);
  const auto& center = instance().singletons().get<ZrModelManagerCenter>();
  const bool ir = std::string(question.name) == "IrSlotOverwrite";
  const QString name = ir ? QStringLiteral("Room Mic") : center.userCloneName(1);
  ASSERT_FALSE(name.isEmpty());
  EXPECT_EQ(subject->text(), (ir ? QStringLiteral("03 ") : QStringLiteral("02 ")) + name);
  QTest::mouseClick(dialogButton(asked, "cancel"), Qt::LeftButton);
  advance(500);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SlotQuestionNames,
    ::testing::Combine(::testing::Values(Question{"IrSlotOverwrite", &QuestionClosed::irSlotQuestion,
                                                  &QuestionClosed::noFileChoice},
                                         Question{"CloneSlotOverwrite", &QuestionClosed::cloneSlotQuestion,
                                                  &QuestionClosed::noFileChoice}),
                       ::testing::Values(Closing{"Open", false})),
    [](const ::testing::TestParamInfo<std::tuple<Question, Closing>>& info) {
      return std::string(std::get<0>(info.param).name);
    });

// A pick list opened and closed with Escape; then the window loses the
// activation and gets it back (another window in front, a click on the
// palette), as a desktop session does. Where the keyboard was in the list,
// it is there again; no value field gets it unasked.
class PickListsLeaveTheKeyboard;
struct PickListCase {
  const char* name;
  // Opens a pick list somewhere and closes it again.
  void (PickListsLeaveTheKeyboard::*openAndClose)();
  bool fromTheList;
};
void PrintTo(const PickListCase& c, std::ostream* out) { *out << c.name; }

class PickListsLeaveTheKeyboard : public KeyboardFocus, public ::testing::WithParamInterface<PickListCase> {
 public:
  ~PickListsLeaveTheKeyboard() override {
    if (service) service->closeAll();
  }
  static void activate(QWidget& window) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void clickAndEscape(DropdownSearchField& field) {
    QTest::mouseClick(&field, Qt::LeftButton, {}, field.rect().center());
    advance(static_cast<int>(PopupMenuPanel::kTransitionMs));
    ASSERT_TRUE(field.isMenuOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    advance(static_cast<int>(PopupMenuPanel::kTransitionMs));
    ASSERT_FALSE(field.isMenuOpen());
  }
  void footswitchModeInTheTopBar() {
    auto* field = page->findChild<DropdownSearchField*>(QStringLiteral("footswitchMode"));
    ASSERT_NE(field, nullptr);
    clickAndEscape(*field);
  }
  // A parameter's value typed in (the pick list's opening commits it).
  void footswitchModeAfterTyping() {
    ZrTextField* value = nullptr;
    for (auto* candidate : page->modelEditor()->findChildren<ZrTextField*>()) {
      if (value == nullptr && candidate->isVisible()) value = candidate;
    }
    ASSERT_NE(value, nullptr);
    QTest::mouseClick(value, Qt::LeftButton, {}, value->rect().center());
    ASSERT_TRUE(value->hasFocus());
    QTest::keyClick(value, Qt::Key_1);
    footswitchModeInTheTopBar();
    EXPECT_FALSE(value->hasFocus());
  }
  // Global Settings' first pick list, clicked before the window system has
  // made the new window the active one: the main window still has the
  // application's focus.
  void pickListInGlobalSettings() {
    service = serveSettingsWindows(harness, *shown.navigator, picker);
    menu_actions::showSettingsWindow(instance(), WindowKey::globalSettings);
    advance(1000);
    const int id = ZrMultiWindowManager::of(instance()).windowInfos().at(WindowKey::globalSettings).windowId;
    QWidget* window = service->window(id);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    activate(*shown.navigator);
    ASSERT_TRUE(focusInList()) << "the keyboard is at " << focusName();
    DropdownSearchField* field = nullptr;
    for (auto* candidate : window->findChildren<DropdownSearchField*>()) {
      if (field == nullptr && candidate->isVisible()) field = candidate;
    }
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    advance(static_cast<int>(PopupMenuPanel::kTransitionMs));
    ASSERT_TRUE(field->isMenuOpen());
    activate(*window);
    ASSERT_TRUE(field->isMenuOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    advance(static_cast<int>(PopupMenuPanel::kTransitionMs));
    service->close(id);
    advance(20);
  }

  std::shared_ptr<QtMultiWindowService> service;
};

TEST_P(PickListsLeaveTheKeyboard, WhereItWasWhenTheWindowComesBackAndAModuleIsAdded) {
  ASSERT_TRUE(focusInList()) << "the keyboard is at " << focusName();
  (this->*GetParam().openAndClose)();
  // Another window in front, then this one again.
  QWidget other;
  other.resize(200, 100);
  other.show();
  activate(other);
  activate(*shown.navigator);
  // A module from the palette, its toast and the chain's rebuild.
  EffectMenuButton* clone = nullptr;
  for (EffectMenuButton* button : page->findChildren<EffectMenuButton*>()) {
    if (effectTypeName(button->typeId()) == QLatin1String("CLONE")) clone = button;
  }
  ASSERT_NE(clone, nullptr);
  QTest::mouseClick(clone, Qt::LeftButton, {}, clone->rect().center());
  for (int i = 0; i < 10; ++i) advance(500);
  if (GetParam().fromTheList) {
    EXPECT_TRUE(focusInList()) << "the keyboard is at " << focusName();
  }
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "the keyboard is at " << focusName();
  // A key meant for the list changes no value of the top bar.
  auto* volume = page->findChild<ZrSlider*>(QStringLiteral("drumVolume"));
  ASSERT_NE(volume, nullptr);
  const double before = volume->value();
  type(Qt::Key_4);
  type(Qt::Key_Return);
  EXPECT_EQ(volume->value(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PickListsLeaveTheKeyboard,
    ::testing::Values(
        PickListCase{"FootswitchModeInTheTopBar", &PickListsLeaveTheKeyboard::footswitchModeInTheTopBar, true},
        PickListCase{"GlobalSettingsBeforeItsActivation", &PickListsLeaveTheKeyboard::pickListInGlobalSettings, true},
        PickListCase{"FootswitchModeAfterTypingAValue", &PickListsLeaveTheKeyboard::footswitchModeAfterTyping, false}),
    [](const ::testing::TestParamInfo<PickListCase>& info) { return info.param.name; });

// Each kind of value field, in the main window or a settings window: the
// mouse clicks into it and the keyboard leaves it without typing, then types
// a number and Return, and another one and Return, as a user does.
class ValueFieldKeys;
struct FieldKind {
  const char* name;
  // Opens the field's window; the field is looked for under `root`.
  void (ValueFieldKeys::*reach)();
  // The control's object name; null: the first value field under `root`
  // that takes typing.
  const char* objectName;
};
void PrintTo(const FieldKind& c, std::ostream* out) { *out << c.name; }

class ValueFieldKeys : public KeyboardFocus, public ::testing::WithParamInterface<FieldKind> {
 public:
  ~ValueFieldKeys() override {
    if (service) service->closeAll();
  }

  void mainWindow() { root = page; }
  void modelEditor() { root = page->modelEditor(); }
  void globalSettings() { ASSERT_NO_FATAL_FAILURE(settingsWindow(WindowKey::globalSettings)); }
  void globalEq() { ASSERT_NO_FATAL_FAILURE(settingsWindow(WindowKey::globalEQ)); }
  // The expression pedal's limits: a target on EXP 2, saved, then its tab.
  void pedalLimits() {
    ASSERT_TRUE(model().setExpTarget(2, 0, 0));
    const int played = model().currentPresetIndex;
    model().savePreset(played, model().presetList.at(static_cast<std::size_t>(played)).name);
    advance(500);
    ASSERT_EQ(model().currentPreset->edited, 0);
    auto* strip = qobject_cast<ZrPresetSettingWidget*>(page->presetStrip());
    ASSERT_NE(strip, nullptr);
    QAbstractButton& open = strip->settingsButton();
    ASSERT_NO_FATAL_FAILURE(settingsWindow(WindowKey::patchSettings, [&] {
      QTest::mouseClick(&open, Qt::LeftButton, {}, open.rect().center());
    }));
    auto* tabs = root->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(PresetSettingsbody::kExp2).center());
    advance(500);
  }
  void settingsWindow(WindowKey key, const std::function<void()>& open = {}) {
    service = serveSettingsWindows(harness, *shown.navigator, picker);
    if (open) {
      open();
    } else {
      menu_actions::showSettingsWindow(instance(), key);
    }
    advance(1000);
    const int id = ZrMultiWindowManager::of(instance()).windowInfos().at(key).windowId;
    root = service->window(id);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root));
    advance(500);
  }
  // Opens the field's window and finds the field.
  void open() {
    ASSERT_NO_FATAL_FAILURE((this->*GetParam().reach)());
    ASSERT_NE(root, nullptr);
    for (auto* candidate : root->findChildren<SliderControl*>()) {
      const char* name = GetParam().objectName;
      if (name != nullptr && candidate->objectName() != QLatin1String(name)) continue;
      if (control == nullptr && candidate->isVisible() && candidate->isEnabled() && !candidate->field().isReadOnly())
        control = candidate;
    }
    ASSERT_NE(control, nullptr);
  }
  ZrTextField& field() { return control->field(); }
  void clickIntoField() {
    QTest::mouseClick(&field(), Qt::LeftButton, {}, field().rect().center());
    ASSERT_TRUE(field().hasFocus());
  }
  // A whole number inside the control's range other than `other` and than
  // the value shown, `fromTop` of the range's width below its top.
  double anotherValue(double fromTop, double other) {
    const double low = std::ceil(control->track().minimum());
    const double high = std::floor(control->track().maximum());
    double value = std::round(high - fromTop * (high - low));
    while (value == other || value == control->track().value()) value = value > low ? value - 1 : value + 1;
    return value;
  }
  // The control's field: the one found, or the one a rebuild of its page
  // put in its place, which has the keyboard then.
  void followRebuild() {
    if (control != nullptr) return;
    control = qobject_cast<SliderControl*>(QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget()
                                                                       : nullptr);
  }

  std::shared_ptr<QtMultiWindowService> service;
  QPointer<QWidget> root;
  QPointer<SliderControl> control;
};

TEST_P(ValueFieldKeys, LeftWithoutTypingSendNothingAndTheNextNumberReplacesTheLast) {
  ASSERT_NO_FATAL_FAILURE(open());
  clearSent();
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } leaves[] = {{"Return", Qt::Key_Return, {}}, {"Enter", Qt::Key_Enter, Qt::KeypadModifier}, {"Tab", Qt::Key_Tab, {}}};
  for (const auto& leave : leaves) {
    SCOPED_TRACE(leave.name);
    ASSERT_NO_FATAL_FAILURE(clickIntoField());
    QTest::keyClick(&field(), leave.key, leave.modifiers);
    advance(500);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(anythingSent());
    expectNothingEdited();
    EXPECT_EQ(field().text(), control->displayText());
  }

  // A number, Return, another number, Return: the second replaces the
  // first, also where the device's answer rebuilt the page between them.
  const double first = anotherValue(0.4, std::nan(""));
  const double second = anotherValue(0.9, first);
  ASSERT_NO_FATAL_FAILURE(clickIntoField());
  QTest::keyClick(&field(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&field(), QString::number(first));
  QTest::keyClick(&field(), Qt::Key_Return);
  advance(500);
  EXPECT_TRUE(anythingSent());
  followRebuild();
  ASSERT_NE(control, nullptr) << "the keyboard is at " << focusName();
  EXPECT_EQ(control->track().value(), first);
  QTest::keyClicks(&field(), QString::number(second));
  QTest::keyClick(&field(), Qt::Key_Return);
  advance(500);
  followRebuild();
  ASSERT_NE(control, nullptr) << "the keyboard is at " << focusName();
  EXPECT_EQ(control->track().value(), second);
  EXPECT_EQ(field().text(), control->displayText());
  EXPECT_TRUE(field().hasFocus());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ValueFieldKeys,
    ::testing::Values(FieldKind{"EffectParameter", &ValueFieldKeys::modelEditor, nullptr},
                      FieldKind{"PresetVolume", &ValueFieldKeys::mainWindow, "volumeSlider"},
                      FieldKind{"PresetTempo", &ValueFieldKeys::mainWindow, "tempoSlider"},
                      FieldKind{"DrumVolume", &ValueFieldKeys::mainWindow, "drumVolume"},
                      FieldKind{"DrumTempo", &ValueFieldKeys::mainWindow, "drumTempo"},
                      FieldKind{"GlobalSettings", &ValueFieldKeys::globalSettings, nullptr},
                      FieldKind{"GlobalEQ", &ValueFieldKeys::globalEq, nullptr},
                      FieldKind{"PedalLimits", &ValueFieldKeys::pedalLimits, nullptr}),
    [](const ::testing::TestParamInfo<FieldKind>& info) { return info.param.name; });

}  // namespace
}  // namespace zr::test

// Where the keyboard goes when the librarian's dialogs close and its tabs
// change, driven by the mouse and the keyboard on the main window's page
// against the real library and its stateful virtual device. A value field
// that gets the focus unasked turns the next key into a parameter write,
// and its commit on leaving marks the preset edited on the device.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "../multi_window/SettingsWindowsOnLibrary.h"
#include "LibrarianFixture.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "pages/main_window/effect_chain/Effect.h"
#include "pages/main_window/effect_chain/EffectMenuWidget.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "widgets/dropdown_search/ui/dropdown_search.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/menu/ZrMenuActions.h"
#include "zr_components_package/ui/zr_slider.h"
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
  void expectNothingEdited() {
    EXPECT_TRUE(messagesTo(Control::kPresetValueAddress, Control::kParameterValue).empty());
    EXPECT_FALSE(server->snapshot().edited());
    EXPECT_EQ(model().currentPreset->edited, 0);
    EXPECT_FALSE(marked());
    EXPECT_EQ(top(), nullptr) << "a save question";
  }

 public:
  // Renames row 5 through its menu and the sheet's OK.
  void renameRow5() {
    chooseFromRowMenu(5, "Rename");
    ASSERT_NE(top(), nullptr);
    auto* name = top()->content()->findChild<ZrTextField*>(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Night Drive"));
    QTest::mouseClick(dialogButton(top(), "ok"), Qt::LeftButton);
    advance(500);
  }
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

}  // namespace
}  // namespace zr::test

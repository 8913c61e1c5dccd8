// Where the keyboard goes when the librarian's dialogs close and its tabs
// change, driven by the mouse and the keyboard on the main window's page
// against the real library and its stateful virtual device. A value field
// that gets the focus unasked turns the next key into a parameter write,
// and its commit on leaving marks the preset edited on the device.
#include <QApplication>
#include <QTest>

#include "LibrarianFixture.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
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
    QTest::mouseClick(row, Qt::RightButton, {}, row->nameRect().center());
    advance(static_cast<int>(ContextMenu::kOpeningMs));
    auto* menu = top() ? qobject_cast<ContextMenu*>(top()->content()) : nullptr;
    ASSERT_NE(menu, nullptr);
    QWidget* item = menu->findChild<QWidget*>(QLatin1String(entry));
    ASSERT_NE(item, nullptr) << entry;
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    advance(500);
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

}  // namespace
}  // namespace zr::test

// The librarian's user IR tab against the virtual device: its rows, its
// context menu and the rename that the device confirms.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "LibrarianFixture.h"
#include "model/ZrModelManagerCenter.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/ui/toggle_button.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;

class IrTab : public ConnectedLibrarian {
 protected:
  void SetUp() override {
    ConnectedLibrarian::SetUp();
    server->edit([](zr::virt::VirtualDeviceState& state) { state.setIrName(2, "Room Mic"); });
    model().requestUserIrList();
    advance(300);
    instance().controllers().find<ListSelectedController>().selectedIndex().set(1);
    advance(20);
  }
  QWidget* row(int slot) { return panel().irTab()->findChild<QWidget*>(QStringLiteral("irRow%1").arg(slot)); }
  QStringList texts(int slot) {
    QStringList out;
    for (QLabel* label : row(slot)->findChildren<QLabel*>()) out << label->text();
    return out;
  }
  // Right-clicks the row of `slot` and chooses `entry` of its menu.
  void choose(int slot, const char* entry) {
    QTest::mouseClick(row(slot), Qt::RightButton, {}, row(slot)->rect().center());
    advance(static_cast<int>(ContextMenu::kOpeningMs));
    auto* menu = qobject_cast<ContextMenu*>(shown.navigator->currentRoute()->content());
    ASSERT_NE(menu, nullptr);
    QWidget* item = menu->findChild<QWidget*>(QLatin1String(entry));
    ASSERT_NE(item, nullptr) << entry;
    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    advance(200);
  }
  int dialogs() { return shown.navigator->routeCount() - 1; }
};

// The menu is 140 wide, which the Japanese entries ("IRをインポート") need
// more than: it grows to them instead of cutting them at its edge.
TEST_F(IrTab, TheMenuShowsItsEntriesWholeInEveryLanguage) {
  for (const char* locale : {"en_US", "zh_CN", "ja_JP"}) {
    SCOPED_TRACE(locale);
    instance().locale().set(QString::fromLatin1(locale));
    advance(20);
    QTest::mouseClick(row(3), Qt::RightButton, {}, row(3)->rect().center());
    advance(static_cast<int>(ContextMenu::kOpeningMs));
    auto* menu = qobject_cast<ContextMenu*>(shown.navigator->currentRoute()->content());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entries().size(), 2);
    for (QWidget* entry : menu->entries()) {
      for (QLabel* text : entry->findChildren<QLabel*>()) {
        if (text->text().isEmpty()) continue;
        const QRect shown = QRect(text->mapTo(menu, QPoint(0, 0)), text->size()) & menu->rect();
        EXPECT_GE(shown.width(), text->fontMetrics().horizontalAdvance(text->text())) << text->text().toStdString();
      }
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    advance(200);
    ASSERT_EQ(dialogs(), 0);
  }
}

TEST_F(IrTab, ShowsTwentySlotsNumberedFrom01WithTheDevicesNames) {
  for (int slot = 0; slot < 20; ++slot) {
    ASSERT_NE(row(slot), nullptr) << slot;
    EXPECT_EQ(texts(slot).front(), QStringLiteral("%1").arg(slot + 1, 2, 10, QLatin1Char('0')));
  }
  EXPECT_EQ(row(20), nullptr);
  EXPECT_EQ(texts(2), (QStringList{"03", "Room Mic"}));
}

TEST_F(IrTab, RenamingSlotThreeSendsItAtOnceAndTheRowFollowsTheDevice) {
  choose(2, "Rename IR");
  zr::Route* sheet = topDialog(*shown.navigator);
  ASSERT_NE(sheet, nullptr);
  auto* field = sheet->content()->findChild<QLineEdit*>(QStringLiteral("name"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), "Room Mic");
  field->setText(QStringLiteral("Hall"));
  clearSent();
  server->addFault(zr::virt::ScriptedFault::late({Control::kUserIRListAddress, {}}, 500));
  dialogButton(sheet, "ok")->click();
  advance(10);
  ASSERT_NE(Toast::current(instance()), nullptr);
  EXPECT_EQ(Toast::current(instance())->message(), "Rename Success");
  const auto sent = messagesTo(Control::kUserIRRenameAddress);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(zr::virt::readLe32(sent[0], 0), 2);
  EXPECT_EQ(texts(2).back(), "Room Mic") << "until the device sends its list";
  advance(700);
  EXPECT_EQ(texts(2).back(), "Hall");
}

TEST_F(IrTab, CancelOrCloseOfTheImportWarningOpensNothing) {
  for (const char* button : {"cancel", "close"}) {
    choose(5, "Import IR");
    zr::Route* warning = topDialog(*shown.navigator);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->content()->findChild<QLabel*>(QStringLiteral("title"))->text(), "Import IR");
    dialogButton(warning, button)->click();
    advance(10);
    EXPECT_EQ(dialogs(), 0) << button;
  }
}

TEST_F(IrTab, ImportAsksToOverwriteOnlyASlotThatHoldsAnIr) {
  struct Case {
    int slot;
    bool asks;
  };
  for (const Case& c : {Case{2, true}, Case{10, false}}) {
    picker->asked.clear();
    choose(c.slot, "Import IR");
    if (c.asks) {
      zr::Route* warning = topDialog(*shown.navigator);
      ASSERT_NE(warning, nullptr) << c.slot;
      EXPECT_TRUE(picker->asked.empty()) << c.slot;
      dialogButton(warning, "cancel")->click();
      advance(10);
    } else {
      EXPECT_EQ(picker->asked.size(), 1u) << c.slot << ": the file choice at once";
    }
    EXPECT_EQ(dialogs(), 0) << c.slot;
  }
}

TEST_F(IrTab, ACloneListFromTheDeviceRebuildsTheTab) {
  QPointer<QWidget> before = row(0);
  instance().eventBus().fire(ZrMessageNoticeEvent(Control::kUserCloneListAddress));
  advance(10);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(before.isNull());
  EXPECT_NE(row(0), nullptr);
}

}  // namespace
}  // namespace zr::test

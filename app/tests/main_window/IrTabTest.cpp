// The librarian's user IR tab against the virtual device: its rows, its
// context menu and the rename that the device confirms.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "../support/CaseName.h"
#include "LibrarianFixture.h"
#include "model/ZrConnectionLifecycle.h"
#include "model/ZrModelManagerCenter.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/toasat/ui/Toast.h"
#include "widgets/common/toasat/ui/ToastWidget.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/ui/toggle_button.h"

namespace zr::test {
namespace {

using Control = ZrModelPresetControl;

// The librarian with its IR tab shown.
class IrTabShown : public ConnectedLibrarian {
 protected:
  void SetUp() override {
    ConnectedLibrarian::SetUp();
    showIrTab();
  }
  void showIrTab() {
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
  void choose(int slot, const char* entry) { chooseFromContextMenu(row(slot), row(slot)->rect().center(), entry, 200); }
  int dialogs() { return shown.navigator->routeCount() - 1; }
  // "Import IR" on `slot`: whether it asked before overwriting (the
  // question is cancelled) rather than opening the file choice at once.
  bool importAsks(int slot) {
    picker->asked.clear();
    choose(slot, "Import IR");
    zr::Route* warning = topDialog(*shown.navigator);
    if (warning == nullptr) {
      EXPECT_EQ(picker->asked.size(), 1u) << slot << ": neither a question nor the file choice";
      return false;
    }
    EXPECT_TRUE(picker->asked.empty()) << slot;
    EXPECT_EQ(warning->content()->findChild<QLabel*>(QStringLiteral("title"))->text(), "Import IR");
    dialogButton(warning, "cancel")->click();
    advance(10);
    EXPECT_EQ(dialogs(), 0) << slot;
    return true;
  }
};

class IrTab : public IrTabShown {
 protected:
  void SetUp() override {
    ConnectedLibrarian::SetUp();
    server->edit([](zr::virt::VirtualDeviceState& state) { state.setIrName(2, "Room Mic"); });
    model().requestUserIrList();
    advance(300);
    showIrTab();
  }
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
  EXPECT_TRUE(importAsks(2));
  EXPECT_FALSE(importAsks(10)) << "the file choice at once";
}

// The device's names answer comes cut short or not at all, at the
// connection or at a reconnection to a device whose slot 12 has since been
// filled: the window cannot tell an empty slot from a filled one.
struct NamesFault {
  const char* what;
  bool cut;  // else lost
  bool atReconnection;
};

class IrNamesUnread : public IrTabShown, public ::testing::WithParamInterface<NamesFault> {
 protected:
  void arrangeDevice(zr::virt::VirtualDeviceServer& device) override {
    if (GetParam().atReconnection && !reconnecting_) return;
    device.edit([](zr::virt::VirtualDeviceState& state) { state.setIrName(12, "Cab 13"); });
    // The 500-byte list cut within its names, or never answered.
    const zr::virt::MessageMatch names{Control::kUserIRListAddress, {}};
    device.addFault(GetParam().cut ? zr::virt::ScriptedFault::truncated(names, 200)
                                   : zr::virt::ScriptedFault::silent(names));
  }
  void SetUp() override {
    IrTabShown::SetUp();
    if (!GetParam().atReconnection) return;
    ASSERT_FALSE(importAsks(12)) << "read whole at the first connection: empty";
    harness.midi.unplugDevice();
    advance(2000);
    delete page;  // as the connection page does when the status leaves
    page = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    harness.midi.plugDevice();
    lazyPutGetxController(instance());
    reconnecting_ = true;
    connectAndLoad();
    showPage();
    showIrTab();
  }

 private:
  bool reconnecting_ = false;
};

TEST_P(IrNamesUnread, ImportAsksBeforeAnySlotUntilTheNamesReadWhole) {
  EXPECT_TRUE(importAsks(12)) << "it holds an IR";
  EXPECT_TRUE(importAsks(10)) << "nothing says it is empty";
  model().requestUserIrList();
  advance(300);
  EXPECT_EQ(texts(12).back(), "Cab 13");
  EXPECT_TRUE(importAsks(12));
  EXPECT_FALSE(importAsks(10)) << "the device said it is empty";
}

INSTANTIATE_TEST_SUITE_P(Cases, IrNamesUnread,
                         ::testing::Values(NamesFault{"CutAtTheConnection", true, false},
                                           NamesFault{"LostAtTheConnection", false, false},
                                           NamesFault{"CutAtAReconnection", true, true},
                                           NamesFault{"LostAtAReconnection", false, true}),
                         zr::test::CaseName());

TEST_F(IrTab, ANamesRequestWhoseAnswerIsLostLeavesEverySlotUnknown) {
  EXPECT_FALSE(importAsks(10));
  // Asked again (as after a rename or an import), the answer goes missing.
  server->addFault(zr::virt::ScriptedFault::silent({Control::kUserIRListAddress, {}}));
  model().requestUserIrList();
  advance(6000);
  EXPECT_TRUE(importAsks(10));
  model().requestUserIrList();
  advance(300);
  EXPECT_FALSE(importAsks(10));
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

/*
 * Builds the fixtures for testing the main window's librarian: a navigator shown over an empty
 * home widget, a Librarian base that registers the dialog seam, data model and page controllers on
 * the harness instance, and a ConnectedLibrarian that connects the virtual device, loads its state
 * and mounts the page. SetUp runs connectAndLoad before showPage, so the page is built over a
 * model that already holds the preset list. The helpers drive the page through Qt mouse and key
 * events, and read back what reached the device from the MIDI harness once the library's scheduler
 * has moved kLibraryFlushMs.
 */
#include "LibrarianFixture.h"

#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include "model/ZrConnectionLifecycle.h"
#include "model/ZrLoadSequence.h"
#include "pages/main_window/MainWindowControllers.h"
#include "pages/main_window/preset_list/ZrPresetItem.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/dialog_helper/ui/DialogSeamUi.h"
#include "widgets/contextmenu/ui/context_menu.h"
#include "widgets/ui/ZrReorderableListView.h"

namespace zr::test {

ShownNavigator::ShownNavigator(zr::Instance& instance, QSize size) {
  home = new QWidget;
  // The layout is parented to home, which installs it there; showPage later adds the page through
  // home->layout().
  new QVBoxLayout(home);
  home->layout()->setContentsMargins(0, 0, 0, 0);
  navigator = std::make_unique<zr::Navigator>(home);
  zr::Navigator::install(instance, navigator.get());
  navigator->resize(size);
  navigator->show();
  navigator->activateWindow();
  // EXPECT rather than ASSERT, so a window that never activates is recorded while construction
  // still finishes.
  EXPECT_TRUE(QTest::qWaitForWindowActive(navigator.get()));
}

ShownNavigator::~ShownNavigator() {
  navigator.reset();
  // Runs any deleteLater deletions still pending once the navigator is gone, before the fixture's
  // other members are destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAbstractButton* dialogButton(zr::Route* route, const char* name) {
  return route ? route->content()->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
}

zr::Route* topDialog(zr::Navigator& navigator) {
  // Route 0 is the home page, so a dialog exists only with two or more routes; with 3 routes this
  // returns routeAt(2).
  zr::Route* top = navigator.routeCount() > 1 ? navigator.routeAt(navigator.routeCount() - 1) : nullptr;
  return top;
}

void useEmptyPreset(zr::virt::VirtualDeviceServer& device) {
  device.edit([](zr::virt::VirtualDeviceState& state) {
    state.setStoredPreset(0, zr::virt::VirtualPreset::factory(zr::virt::VirtualDeviceState::kDeletedName));
  });
}

Librarian::Librarian() {
  zr::installDialogSeam(instance());
  installDataModel(instance());
  supplyMainWindowControllers(instance());
  lazyPutGetxController(instance());
}

Librarian::~Librarian() {
  // Closes the instance first, then flushes deferred deletions so widgets scheduled for deletion
  // go before the harness does.
  instance().close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The base class already built the navigator at 1400x740, so a different requested size is applied
// here.
ConnectedLibrarian::ConnectedLibrarian(QSize size) : size_(size) { shown.navigator->resize(size); }

void ConnectedLibrarian::SetUp() {
  connectAndLoad();
  showPage();
}

void ConnectedLibrarian::connectAndLoad() {
  // server is owned by the harness; arrangeDevice runs on it before connect, so the load below
  // reads the arranged state.
  server = &harness.midi.serveDevice(&harness.scheduler);
  arrangeDevice(*server);
  connected = harness.connect();
  ASSERT_NE(connected, nullptr);
  zr::Future<zr::Done> load = zrRunLoadSequence(zrDeviceStateSteps(instance()));
  // Polls at most 200 times at 50 ms each, so the load gets up to 10,000 ms of virtual time before
  // the assert.
  for (int i = 0; i < 200 && !load.isDone(); ++i) advance(50);
  ASSERT_TRUE(load.isDone());
  ASSERT_EQ(model().presetList.size(), 240u);
  // Drops the load's traffic, so later messagesTo calls see only what the test itself caused.
  clearSent();
}

void ConnectedLibrarian::showPage() {
  page = new ZrAppLayoutPage(instance());
  shown.home->layout()->addWidget(page);
  advance(20);
}

std::vector<std::vector<uint8_t>> ConnectedLibrarian::messagesTo(uint32_t address, std::optional<int32_t> code) {
  harness.scheduler.advance(kLibraryFlushMs);
  std::vector<std::vector<uint8_t>> out;
  for (const auto& message : harness.midi.deviceMessages()) {
    if (message.address != address) continue;
    // With a code, the body's first 4 bytes are read as a little-endian int32 and must equal it;
    // bodies under 4 bytes are skipped.
    if (code && (message.body.size() < 4 || zr::virt::readLe32(message.body, 0) != *code)) continue;
    out.push_back(message.body);
  }
  return out;
}

void ConnectedLibrarian::clearSent() {
  harness.scheduler.advance(kLibraryFlushMs);
  harness.midi.clearReceived();
}

std::vector<int> ConnectedLibrarian::switchesSent() {
  std::vector<int> out;
  for (const auto& body : messagesTo(ZrModelPresetControl::kPresetValueAddress, ZrModelPresetControl::kCurrentPreset)) {
    // The switched-to preset number is read from bytes 4 to 7; bodies shorter than 8 bytes are
    // dropped.
    if (body.size() >= 8) out.push_back(zr::virt::readLe32(body, 4));
  }
  return out;
}

void ConnectedLibrarian::modifyOnDevice() {
  server->turn(0, 0, 1.0f);
  // Gives the change 100 ms to reach the model, which must then show the current preset as edited.
  advance(100);
  ASSERT_TRUE(model().currentPreset);
  ASSERT_EQ(model().currentPreset->edited, 1);
}

void ConnectedLibrarian::saveAsOnTheOfferedSlot() {
  auto* strip = static_cast<ZrPresetSettingWidget*>(page->presetStrip());
  QTest::mouseClick(&strip->saveAsButton(), Qt::LeftButton);
  // 300 ms for the save sheet to open before its "save" button is looked up.
  advance(300);
  QAbstractButton* save = dialogButton(strip->saveDialog(), "save");
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(save, Qt::LeftButton);
}

void ConnectedLibrarian::pressKey(int key, bool release, Qt::KeyboardModifiers modifiers) {
  QWidget* list = panel().listView();
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(list, &press);
  // The release is always sent without modifiers, whatever the press carried.
  if (release) releaseKey(key);
}

void ConnectedLibrarian::releaseKey(int key) {
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(panel().listView(), &up);
}

void ConnectedLibrarian::chooseFromContextMenu(QWidget* area, QPoint at, const char* entry, int settleMs) {
  ASSERT_NE(area, nullptr) << entry;
  QTest::mouseClick(area, Qt::RightButton, {}, at);
  // Waits out the menu's opening time so it is the top route before it is looked up.
  advance(static_cast<int>(ContextMenu::kOpeningMs));
  zr::Route* top = topDialog(*shown.navigator);
  auto* menu = top ? qobject_cast<ContextMenu*>(top->content()) : nullptr;
  ASSERT_NE(menu, nullptr) << entry;
  QWidget* item = menu->findChild<QWidget*>(QLatin1String(entry));
  ASSERT_NE(item, nullptr) << entry;
  QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
  advance(settleMs);
}

void ConnectedLibrarian::clickRow(int i, Qt::KeyboardModifiers modifiers) {
  ZrPresetItem* row = panel().rowAt(i);
  ASSERT_NE(row, nullptr) << "row " << i << " is not built";
  // Clicks the centre of the row's name area, passing the modifiers with the click.
  QTest::mouseClick(row, Qt::LeftButton, modifiers, row->nameRect().center());
}

void ConnectedLibrarian::dragRow(int from, int to) {
  QWidget* handle = panel().listView()->dragHandle(from);
  ASSERT_NE(handle, nullptr) << "row " << from << " has no handle";
  QWidget* window = handle->window();
  const QPoint start = handle->mapTo(window, handle->rect().center());
  // The offset is whole rows: from 2 to 5 moves 3 × kRowHeight down, a smaller `to` moves up.
  const QPoint end = start + QPoint(0, (to - from) * PresetListSourceController::kRowHeight);
  // Events go to the top-level window in its own coordinates, so the move and release still land
  // once the pointer leaves the handle.
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, end);
  QTest::mouseRelease(window, Qt::LeftButton, {}, end);
}

}  // namespace zr::test

#pragma once
// The main window's librarian under test: an instance on a virtual clock
// with a shown navigator (dialogs open on it) and the page controllers
// registered as at a connection. ConnectedLibrarian adds the real native
// library, linked in-process, with its stateful virtual device, connected
// and loaded as the connection page loads it, and the main window's page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <memory>
#include <vector>

#include "../runtime/QtTestApp.h"
#include "../support/RealLibraryHarness.h"
#include "model/ZrModelPresetControl.h"
#include "pages/main_window/ZrAppLayoutPage.h"
#include "pages/main_window/preset_list/PresetListSourceController.h"
#include "pages/main_window/preset_list/ZrPresetListWidget.h"
#include "runtime/ui/Navigator.h"
#include "runtime/ui/Route.h"
#include "virtual/VirtualDeviceServer.h"

namespace zr::test {

// The window's pickers: each answers at once with what the test set (empty:
// the user cancelled) and records what was asked; or, with `dialogs` set,
// those pickers ask (the program's own dialogs).
struct ScriptedPicker : zr::FilePicker {
  QStringList files;
  QString folder;
  std::vector<Request> asked;
  int foldersAsked = 0;
  std::shared_ptr<zr::FilePicker> dialogs;
  void pickFiles(const Request& request, FilesChosen done) override {
    asked.push_back(request);
    if (dialogs) return dialogs->pickFiles(request, std::move(done));
    done(files);
  }
  void pickFolder(const QString& title, FolderChosen done) override {
    ++foldersAsked;
    if (dialogs) return dialogs->pickFolder(title, std::move(done));
    done(folder);
  }
};

// A navigator over an empty home page, shown at `size`.
struct ShownNavigator {
  ShownNavigator(zr::Instance& instance, QSize size);
  ~ShownNavigator();
  QWidget* home = nullptr;
  std::unique_ptr<zr::Navigator> navigator;
};

// The warning dialog's button ("confirm", "cancel", "close") on `route`.
QAbstractButton* dialogButton(zr::Route* route, const char* name);
// The route on top of the navigator, unless it is the home page.
zr::Route* topDialog(zr::Navigator& navigator);

// Makes the device's first (and current) preset its empty one: DYN, FREQ and
// WAH in slots 0 to 2 at their catalogue defaults.
void useEmptyPreset(zr::virt::VirtualDeviceServer& device);

class Librarian : public ::testing::Test {
 protected:
  Librarian();
  ~Librarian() override;

  zr::Instance& instance() { return harness.instance(); }
  PresetListSourceController& controller() { return instance().controllers().find<PresetListSourceController>(); }
  ZrModelPresetControl& model() { return instance().singletons().get<ZrModelPresetControl>(); }
  // Moves time, then lets Qt run what the window's event loop would between
  // turns, the deletion of replaced widgets included.
  void advance(int ms) {
    harness.advance(ms);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QApplication& app = qtTestApp();
  std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
  RealLibraryHarness harness{{}, picker};
  ShownNavigator shown{harness.instance(), QSize(1400, 740)};
};

class ConnectedLibrarian : public Librarian {
 protected:
  // Enough of the library's time for what was sent to reach the device.
  static constexpr int kLibraryFlushMs = 100;

  // `size`: the window's size.
  explicit ConnectedLibrarian(QSize size = QSize(1400, 740));
  void SetUp() override;

  // Connects and loads the device's state; then shows the page.
  void connectAndLoad();
  // Arranges the device before the connection (its factory state by default).
  virtual void arrangeDevice(zr::virt::VirtualDeviceServer&) {}
  void showPage();

  ZrPresetListWidget& panel() { return *page->presetList(); }
  zr::virt::VirtualDeviceServer& device() { return *server; }
  // The preset switches the device received, in order.
  std::vector<int> switchesSent();
  // Every message of `address` (and sub-command `code` at the body's start).
  // The library's own time moves kLibraryFlushMs first, so that what was sent has gone
  // out; the window's clock stands still.
  std::vector<std::vector<uint8_t>> messagesTo(uint32_t address, std::optional<int32_t> code = std::nullopt);
  void clearSent();
  // Makes the device's current preset modified, as an edit on the device does.
  void modifyOnDevice();
  // Save As from the preset strip, on the slot its sheet offers.
  void saveAsOnTheOfferedSlot();
  // Sends `key` to the list (press, then release unless `release` is false).
  void pressKey(int key, bool release = true, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void releaseKey(int key);
  // Right-clicks `area` at `at` and clicks the entry named `entry` of the
  // context menu that opens; then lets `settleMs` pass.
  void chooseFromContextMenu(QWidget* area, QPoint at, const char* entry, int settleMs);
  // Clicks the row at filtered position `i` (built rows only).
  void clickRow(int i, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Drags the row at filtered position `from` by its handle to `to`.
  void dragRow(int from, int to);

  QSize size_;
  zr::virt::VirtualDeviceServer* server = nullptr;
  std::shared_ptr<ZrDevice> connected;
  ZrAppLayoutPage* page = nullptr;
};

}  // namespace zr::test

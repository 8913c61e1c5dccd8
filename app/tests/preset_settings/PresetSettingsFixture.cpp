/*
 * Drives Qt widgets with synthetic input and opens the Preset Settings window through the strip's
 * button. wheel, drag and pick send real events through QApplication and QTest, so widgets react
 * as they would to a user. pick and openWindow advance a virtual clock, so popup transitions and
 * the window's device arrival happen without real waiting. SetUp serves the multi-window service
 * before the base fixture's SetUp, and TearDown closes every window the service opened. field and
 * floatField read 4-byte fields of a sent write by index.
 */
#include "PresetSettingsFixture.h"

#include <QScrollBar>

#include "../multi_window/SettingsWindowsOnLibrary.h"
#include "virtual/VirtualBytes.h"
#include "widgets/common/ui/SliderTrack.h"
#include "widgets/dropdown_search/ui/popupMenu.h"
#include "widgets/dropdown_search/ui/selection_widget.h"

namespace zr::test {

void wheel(QWidget& widget, bool up) {
  const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
  // An angle delta of 120 is one standard wheel notch, and a positive y is away from the user. The
  // event is aimed at the widget's centre so that it lands inside the widget.
  QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&widget, &event);
}

void drag(SliderTrack& track, double from, double to) {
  // Turns a slider value into a pixel point by rounding positionOf on x and taking the track's
  // vertical middle.
  const auto point = [&track](double value) {
    return QPoint(static_cast<int>(std::lround(track.positionOf(value))), track.height() / 2);
  };
  QTest::mousePress(&track, Qt::LeftButton, {}, point(from));
  QTest::mouseMove(&track, point(to));
  QTest::mouseRelease(&track, Qt::LeftButton, {}, point(to));
}

void pick(DropdownSearchField& box, int row, zr::VirtualClock& clock) {
  // What the last build queued (closing its boxes' popups) runs first.
  QCoreApplication::processEvents();
  // Advancing 1 ms and processing again lets anything due on the virtual clock run before the new
  // menu opens.
  clock.advance(1);
  QCoreApplication::processEvents();
  box.openMenu();
  // The menu exists only after its open transition, so the clock runs that transition before the
  // null check.
  clock.advance(PopupMenuPanel::kTransitionMs);
  QCoreApplication::processEvents();
  ASSERT_NE(box.menu(), nullptr);
  auto& rows = *static_cast<SelectionWidget*>(box.menu()->content());
  // rowRect is in viewport coordinates, so adding the current scroll value gives the row's content
  // offset. For example, a row top of 90 with a scroll of 30 sets the scroll to 120, which puts
  // the row at the viewport's top and keeps the click inside the viewport.
  rows.verticalScrollBar()->setValue(rows.rowRect(row).top() + rows.verticalScrollBar()->value());
  QCoreApplication::processEvents();
  QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.rowRect(row).center());
  // Runs the close transition so the next pick or check sees no open menu.
  clock.advance(PopupMenuPanel::kTransitionMs);
  QCoreApplication::processEvents();
}

void PresetSettingsOnDevice::SetUp() {
  zr::Instance& main = instance();
  service = serveSettingsWindows(harness, mainWindow);
  ZrMultiWindowManager::of(main);
  ConnectedLibrarian::SetUp();
}

void PresetSettingsOnDevice::TearDown() { service->closeAll(); }

ZrGlobalSettingWindow* PresetSettingsOnDevice::window() {
  const auto& infos = windows().windowInfos();
  const auto info = infos.find(WindowKey::patchSettings);
  // Returns null when no Preset Settings window is registered, or when the service shows no widget
  // for its id.
  if (info == infos.end()) return nullptr;
  QWidget* shown = service->window(info->second.windowId);
  return shown != nullptr ? shown->findChild<ZrGlobalSettingWindow*>() : nullptr;
}

ZrGlobalSettingWindow* PresetSettingsOnDevice::openWindow(bool handle) {
  strip().settingsButton().click();
  const auto& infos = windows().windowInfos();
  if (infos.contains(WindowKey::patchSettings)) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(service->window(infos.at(WindowKey::patchSettings).windowId)));
  }
  // With handle false the 1000 ms are skipped, so the window's device has not arrived and writes
  // find no device.
  if (handle) advance(1000);
  settle();
  return window();
}

void PresetSettingsOnDevice::settle(int ms) {
  advance(ms);
  QCoreApplication::processEvents();
}

int32_t PresetSettingsOnDevice::field(const std::vector<uint8_t>& body, int field) {
  // The field index is multiplied by 4, so field 0 is the sub-command code and field 2 reads bytes
  // 8 to 11.
  return zr::virt::readLe32(body, static_cast<std::size_t>(4 * field));
}

float PresetSettingsOnDevice::floatField(const std::vector<uint8_t>& body, int field) {
  return zr::virt::readFloat(body, static_cast<std::size_t>(4 * field));
}

}  // namespace zr::test

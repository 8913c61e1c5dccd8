#pragma once
// The main window connected to the real library's virtual device, with the
// program's multi-window service, so that the strip's "Preset Settings"
// opens a real Preset Settings window whose writes go through its own
// device and whose refreshes come back through the main window.

#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "../main_window/LibrarianFixture.h"
#include "model/preset_settings/PresetSettingsRules.h"
#include "runtime/VirtualClock.h"
#include "multi_window/ZrMultiWindowManager.h"
#include "multi_window/ui/QtMultiWindowService.h"
#include "multi_window/ui/ZrGlobalSettingWindow.h"
#include "pages/main_window/preset_settings/PresetSettingsLook.h"
#include "pages/main_window/preset_settings/PresetSettingsbody.h"
#include "pages/main_window/preset_settings/ZrPresetSettingWidget.h"

class SliderTrack;

namespace zr::test {

// A wheel notch over `widget` (up: away from the user).
void wheel(QWidget& widget, bool up);
// Presses the slider's track at `from`, moves to `to`, releases.
void drag(SliderTrack& track, double from, double to);
// Opens the box's menu and clicks row `row`; `clock` runs the menu's
// transitions.
void pick(DropdownSearchField& box, int row, zr::VirtualClock& clock);

class PresetSettingsOnDevice : public ConnectedLibrarian {
 protected:
  void SetUp() override;
  void TearDown() override;

  ZrPresetSettingWidget& strip() { return *page->findChild<ZrPresetSettingWidget*>(); }
  ZrMultiWindowManager& windows() { return ZrMultiWindowManager::of(instance()); }
  // "Preset Settings" tapped; `handle`: the window's device has arrived.
  ZrGlobalSettingWindow* openWindow(bool handle = true);
  ZrGlobalSettingWindow* window();
  PresetSettingsbody& body() { return *static_cast<PresetSettingsbody*>(window()->body()); }
  template <class Page>
  Page& pageAs() {
    auto* shown = dynamic_cast<Page*>(body().page());
    EXPECT_NE(shown, nullptr);
    return *shown;
  }
  // The settings window's instance, its events and tasks run.
  void settle(int ms = 0);
  // The sub-command writes to 0x10000001 with `code`, as sent.
  std::vector<std::vector<uint8_t>> writes(int32_t code) {
    return messagesTo(ZrModelPresetControl::kPresetValueAddress, code);
  }
  // The writes' int32 field after the code, at field position `field` (1 on).
  static int32_t field(const std::vector<uint8_t>& body, int field);
  static float floatField(const std::vector<uint8_t>& body, int field);

  QWidget mainWindow;
  std::shared_ptr<QtMultiWindowService> service;
};

}  // namespace zr::test

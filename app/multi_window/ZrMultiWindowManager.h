#pragma once
// The main window's manager of the settings windows: it creates a window of
// a kind or raises the open one, hands the windows the device's handle,
// relays the device's replies to them as fresh model snapshots, serves the
// calls they make ("fw_update", "Know_More", whose page, when it cannot be
// opened, the About window is told: "pageNotOpened") and closes them all
// when the device goes or the main window closes.
//
// A main-instance singleton (ZrMultiWindowManager::of). It remembers the
// last window of each kind it made and asks the service which are still
// open; a window the user closed is simply no longer listed.
//
// Threads: GUI thread of the main window's instance only.

#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "multi_window/WindowKey.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

namespace zr {
class Instance;
}
class MultiWindow;

class ZrMultiWindowManager {
 public:
  static constexpr qint64 kRaiseSyncDelayMs = 50;
  static constexpr qint64 kCreateSyncDelayMs = 1000;
  static constexpr uint32_t kFirmwareModeAddress = 0x0500000E;
  static constexpr const char* kHomePageKey = "https://www.korvane.example/";

  explicit ZrMultiWindowManager(zr::Instance& instance);
  ZrMultiWindowManager(const ZrMultiWindowManager&) = delete;
  ZrMultiWindowManager& operator=(const ZrMultiWindowManager&) = delete;

  static ZrMultiWindowManager& of(zr::Instance& instance);

  // The creation text: compact JSON {"key", "size", "title", "data"}.
  static std::string creationText(WindowKey key, const nlohmann::ordered_json& data);

  // Raises the open window of `key`, or creates one from `data` and sends
  // every window "updateLocale" at once; the handle follows 50 ms after a
  // raise, 1 s after a creation.
  void showWindow(WindowKey key, const nlohmann::ordered_json& data = nullptr);
  // The new window's id, -1 when the service could not make one.
  int createNewWindow(WindowKey key, const nlohmann::ordered_json& data);
  void synchronizeDeviceHandleObject();
  void notificationAllWindow(const QString& method, const QString& argument);
  void notificationWindowWithKey(WindowKey key, const QString& method, const QString& argument);
  // The Preset Settings window's "overrideIRName", then "overrideCloneName",
  // with the user slots' names in slot order.
  void sendUserSlotNames();
  void closeAllSubWindow();
  QList<int> getAllSubWindowsIds() const;

  // A settings window's call to the main window; touches no manager.
  static void notificationMainWindow(zr::Instance& instance, const QString& method, const QString& argument = {});

  // What the manager knows of the last window of each kind.
  const std::map<WindowKey, WindowInfo>& windowInfos() const { return windowInfos_; }

 private:
  const MultiWindow* multiWindow() const;
  void handleMethodCallback(const QString& method, const QString& argument);
  void relay(int64_t address);
  void updateFirmware(const QString& path);
  void knowMore();

  zr::Instance& instance_;
  std::map<WindowKey, WindowInfo> windowInfos_;
  std::vector<zr::Subscription> subscriptions_;
  std::vector<zr::Timer> syncTimers_;
};

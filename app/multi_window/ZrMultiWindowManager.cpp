/*
 * Runs the main window's side of the settings windows. It creates a window from a creation text or
 * raises the one already open, and sends every window the device handle after a delay. It relays
 * device replies, announced on the event bus, to the window of the matching kind as JSON snapshots
 * of the main instance's models. It answers the windows' calls to the main window and closes them
 * all when the device disconnects. What it knows of windows is windowInfos_, keyed by kind and
 * checked against the service's live id list before each use.
 */
#include "multi_window/ZrMultiWindowManager.h"

#include <QDebug>

#include "common/EventBus/ZrEvents.h"
#include "common/l10n/localizations.h"
#include "common/usb_tools/ZrDeviceManager.h"
#include "model/ZrCommonHelpers.h"
#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "model/ZrModelManagerCenter.h"
#include "model/ZrModelPreset.h"
#include "model/ZrModelPresetControl.h"
#include "multi_window/MultiWindowService.h"
#include "runtime/Instance.h"
#include "services/PlatformServices.h"
#include "services/WebPages.h"

namespace {

// Reply addresses relay() reacts to. All are matched exactly except kGlobalEQGroup, which is
// compared with the address's top byte.
constexpr int64_t kGlobalData = 0x11000000;
constexpr int64_t kGlobalSettingPush = 0x11000001;
constexpr int64_t kPresetData = 0x10000000;
constexpr int64_t kPresetValue = 0x10000001;
constexpr int64_t kUserIRList = 0x14000000;
constexpr int64_t kUserCloneList = 0x18000000;
constexpr int64_t kGlobalEQGroup = 0x16;

// dump() without an indent gives single-line JSON, the form every argument sent to a window takes.
QString compact(const nlohmann::ordered_json& value) { return QString::fromStdString(value.dump()); }

template <class Entry>
QString namesText(const std::vector<Entry>& entries) {
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (const Entry& entry : entries) names.push_back(entry.name.toStdString());
  return compact(names);
}

}  // namespace

// Installs the main window's handler, which ignores the caller's id. The two bus subscriptions
// live as long as the manager, through subscriptions_.
ZrMultiWindowManager::ZrMultiWindowManager(zr::Instance& instance) : instance_(instance) {
  if (const MultiWindow* windows = multiWindow()) {
    windows->setMethodHandler([this](const QString& method, const QString& argument, int) {
      handleMethodCallback(method, argument);
    });
  }
  subscriptions_.push_back(instance_.eventBus().on<ZrMessageNoticeEvent>(
      [this](const ZrMessageNoticeEvent& event) { relay(event.cmd); }));
  subscriptions_.push_back(
      instance_.eventBus().on<ZrDeviceStateChangeEvent>([this](const ZrDeviceStateChangeEvent& event) {
        qInfo().noquote() << QStringLiteral("ZrDeviceStateChangeEvent status:") + toString(event.status);
        // A lost device closes every settings window, since the handle they borrowed is gone.
        if (event.status == ConnectionStatus::notConnected) closeAllSubWindow();
      }));
}

// One manager per main instance, kept in its singletons.
ZrMultiWindowManager& ZrMultiWindowManager::of(zr::Instance& instance) {
  return instance.singletons().get<ZrMultiWindowManager>();
}

const MultiWindow* ZrMultiWindowManager::multiWindow() const {
  const PlatformServices& services = PlatformServices::of(instance_);
  // Null when the platform offers no multi-window service. Every caller checks this before using
  // the service, or relies on the id list being empty in that case.
  return services.has(PlatformServices::kMultiWindow) ? &services.multiWindow() : nullptr;
}

// For globalEQ with no data this gives {"key":"WindowKey.globalEQ","size":"Size(700.0,
// 664.0)","title":"Global EQ","data":null}. ordered_json keeps that key order, and the sizes have
// one decimal from the 'f', 1 format.
std::string ZrMultiWindowManager::creationText(WindowKey key, const nlohmann::ordered_json& data) {
  const WindowInfo info = WindowInfo::of(key);
  const QString size = QStringLiteral("Size(%1, %2)")
                           .arg(QString::number(info.windowSize.width(), 'f', 1),
                                QString::number(info.windowSize.height(), 'f', 1));
  nlohmann::ordered_json text;
  text["key"] = windowKeyText(key).toStdString();
  text["size"] = size.toStdString();
  text["title"] = info.title.toStdString();
  text["data"] = data;
  return text.dump();
}

QList<int> ZrMultiWindowManager::getAllSubWindowsIds() const {
  const MultiWindow* windows = multiWindow();
  // Empty both when the platform has no service and when the service has already been destroyed.
  const auto service = windows != nullptr ? windows->service() : nullptr;
  return service ? service->subWindowIds() : QList<int>();
}

void ZrMultiWindowManager::showWindow(WindowKey key, const nlohmann::ordered_json& data) {
  const QList<int> open = getAllSubWindowsIds();
  const auto known = windowInfos_.find(key);
  // Finished one-shot timers are dropped on each call so syncTimers_ does not grow with every
  // raise or creation.
  std::erase_if(syncTimers_, [](const zr::Timer& timer) { return !timer.isActive(); });
  // A window of this kind counts as open only if its remembered id is still listed. A window the
  // user closed, or one whose creation failed (id -1), falls through to creating a new one.
  if (known != windowInfos_.end() && open.contains(known->second.windowId)) {
    // Reached only when the id was found in a non-empty list, which needs the service, so
    // multiWindow() is not null here.
    if (auto service = multiWindow()->service()) service->show(known->second.windowId);
    // The handle is sent again after a raise. The window ignores a handle it already borrows.
    syncTimers_.push_back(instance_.timers().oneShot(kRaiseSyncDelayMs, [this] { synchronizeDeviceHandleObject(); }));
    return;
  }
  createNewWindow(key, data);
  // The locale goes to every settings window, the new one included. Its handler is not installed
  // yet, so the call waits in the service until the window's content installs it.
  notificationAllWindow(QStringLiteral("updateLocale"), zrLocaleLanguage(instance_.locale().value()).toString());
  // The longer delay after a creation gives the new window time to build before the handle is
  // sent.
  syncTimers_.push_back(instance_.timers().oneShot(kCreateSyncDelayMs, [this] { synchronizeDeviceHandleObject(); }));
}

int ZrMultiWindowManager::createNewWindow(WindowKey key, const nlohmann::ordered_json& data) {
  // The kind's entry is reset before the service is asked. If creation fails, the entry keeps
  // windowId -1 and is never taken for an open window.
  WindowInfo& info = windowInfos_[key] = WindowInfo::of(key);
  const MultiWindow* windows = multiWindow();
  const auto service = windows != nullptr ? windows->service() : nullptr;
  if (!service) return -1;
  const int id = service->createWindow(QString::fromStdString(creationText(key, data)));
  if (id < 0) return -1;
  // Order matters: the frame sets the size (shrunk to the free area, e.g. 680x980 on a
  // 900-pixel-high area gives 680x900). center uses that size, and setResizable(false) then fixes
  // whatever size resulted.
  service->setFrame(id, QRectF(QPointF(0, 0), info.windowSize));
  service->center(id);
  service->show(id);
  service->setResizable(id, false);
  // The id is recorded only after the window is fully set up; on any earlier return the entry
  // keeps -1.
  info.windowId = id;
  return id;
}

void ZrMultiWindowManager::synchronizeDeviceHandleObject() {
  const std::shared_ptr<ZrDevice> device = ZrDeviceManager::of(instance_).getCurrentDevice();
  if (!device) return;
  // Sends the handle as lower-case hex with no prefix, e.g. a pointer at 0x7f3a10 becomes
  // "7f3a10", the form handleFromText in the settings window accepts.
  notificationAllWindow(QStringLiteral("sendDeviceObject"),
                        QString::number(reinterpret_cast<quintptr>(device->pointer()), 16));
}

void ZrMultiWindowManager::notificationAllWindow(const QString& method, const QString& argument) {
  const MultiWindow* windows = multiWindow();
  if (windows == nullptr) return;
  // Only settings windows are listed, so the main window never receives its own notifications.
  for (const int id : getAllSubWindowsIds()) windows->invokeMethod(id, method, argument);
}

void ZrMultiWindowManager::notificationWindowWithKey(WindowKey key, const QString& method, const QString& argument) {
  const auto known = windowInfos_.find(key);
  if (known == windowInfos_.end()) return;
  if (!getAllSubWindowsIds().contains(known->second.windowId)) return;
  // The id check above, against a non-empty list, means the service exists and multiWindow() is
  // not null.
  multiWindow()->invokeMethod(known->second.windowId, method, argument);
}

void ZrMultiWindowManager::notificationMainWindow(zr::Instance& instance, const QString& method,
                                                  const QString& argument) {
  const PlatformServices& services = PlatformServices::of(instance);
  if (!services.has(PlatformServices::kMultiWindow)) return;
  // Static, so a settings window can call it with its own instance; the call carries that window's
  // id as sender.
  services.multiWindow().invokeMethod(MultiWindowService::kMainWindowId, method, argument);
}

void ZrMultiWindowManager::closeAllSubWindow() {
  const MultiWindow* windows = multiWindow();
  const auto service = windows != nullptr ? windows->service() : nullptr;
  if (!service) return;
  // subWindowIds returns a copy, so closing windows while looping does not disturb the iteration.
  for (const int id : service->subWindowIds()) service->close(id);
}

void ZrMultiWindowManager::relay(int64_t address) {
  zr::Singletons& singletons = instance_.singletons();
  // A window open while a load's answer arrives shows it as it shows the
  // unit's pushes: the whole settings (0x11000000) as one setting.
  if (address == kGlobalData || address == kGlobalSettingPush) {
    notificationWindowWithKey(WindowKey::globalSettings, QStringLiteral("refreshUI"),
                              compact(GlobalDataStructToJson(singletons.get<GlobalDataStruct>())));
  } else if ((address >> 24) == kGlobalEQGroup) {
    const std::string eq = singletons.get<ZrGlobalEQModel>().toJson();
    // The EQ model's JSON text is wrapped as a JSON string value, so the window receives a quoted
    // text and checks for one.
    notificationWindowWithKey(WindowKey::globalEQ, QStringLiteral("refreshUI"), compact(nlohmann::ordered_json(eq)));
  } else if (address == kPresetData || address == kPresetValue) {
    // The preset is encoded only for a Preset Settings window made in this run.
    if (!windowInfos_.contains(WindowKey::patchSettings)) return;
    const std::shared_ptr<ZrModelPreset>& preset = singletons.get<ZrModelPresetControl>().currentPreset;
    notificationWindowWithKey(WindowKey::patchSettings, QStringLiteral("refreshUI"),
                              preset ? compact(nlohmann::ordered_json(preset->toJson())) : QStringLiteral("null"));
  } else if (address == kUserIRList) {
    // IR and clone slot names both go only to the Preset Settings window, each under its own
    // method.
    notificationWindowWithKey(WindowKey::patchSettings, QStringLiteral("overrideIRName"),
                              namesText(singletons.get<ZrModelManagerCenter>().userIRList));
  } else if (address == kUserCloneList) {
    notificationWindowWithKey(WindowKey::patchSettings, QStringLiteral("overrideCloneName"),
                              namesText(singletons.get<ZrModelManagerCenter>().userCloneList));
  }
}

void ZrMultiWindowManager::sendUserSlotNames() {
  // Reuses relay's branches so the names are sent exactly as after the device's list replies, IR
  // first.
  relay(kUserIRList);
  relay(kUserCloneList);
}

// Only these two calls from settings windows are served; any other method name is ignored.
void ZrMultiWindowManager::handleMethodCallback(const QString& method, const QString& argument) {
  if (method == QLatin1String("fw_update")) {
    updateFirmware(argument);
  } else if (method == QLatin1String("Know_More")) {
    knowMore();
  }
}

void ZrMultiWindowManager::updateFirmware(const QString& path) {
  qInfo().noquote() << QStringLiteral("固件路径：") + path;
  const std::shared_ptr<ZrDevice> device = ZrDeviceManager::of(instance_).getCurrentDevice();
  if (!device) return;
  // Nothing is sent and no event fires without a current device. Otherwise the device is told to
  // enter firmware mode (empty payload) before the jump event carries the chosen path.
  device->sendMessage(kFirmwareModeAddress, {});
  instance_.eventBus().fire(ZrJumpFirmwareEvent(path));
}

void ZrMultiWindowManager::knowMore() {
  // The home page address is looked up through the translations for the current locale.
  const QString address = zrTr(instance_.locale().value(), u"https://www.korvane.example/");
  // The About window asked: it tells the user, where they are looking.
  if (!web_pages::open(instance_, address)) {
    // Only the About window is told; if none is open, the failure goes unreported.
    notificationWindowWithKey(WindowKey::globalAbout, QStringLiteral("pageNotOpened"), address);
  }
}

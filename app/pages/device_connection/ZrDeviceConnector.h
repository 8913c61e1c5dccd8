#pragma once
// The main window's home page for the whole run: it starts the device
// watch, follows the connection status and shows the view of each status.
// A new device gets a short handshake: a device in update mode answers it
// and the page shows its firmware view (where a chosen update continues);
// a device in normal mode stays silent, and after the fourth request the
// page loads the device's state under a progress dialog (ZrAfterConnectLoad)
// and then shows the main layout, under the first-run tips on a first run.
// It also listens to the window manager: it stores the window size (500 ms
// after the last resize) and handles the close button.
//
// Everything a connection starts (the handshake timer, the load with its
// waits, its dialogs) ends when the device goes, and a handshake answer ends
// a load under way: nothing of an old connection touches a new one.
//
// Threads: GUI thread only.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "common/EventBus/ConnectionStatus.h"
#include "common/device_connection/ZrAfterConnectLoad.h"
#include "runtime/Future.h"
#include "runtime/Observable.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"
#include "runtime/ui/AssetPixmap.h"

class QLabel;
class QStackedWidget;
class ConnectionStatusController;
class FirmwareView;
class FirstRunTips;

namespace zr {
class Instance;
class Route;
}  // namespace zr

class DeviceConnectorPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kResizeDebounceMs = 500;
  static constexpr const char* kNoDeviceImage = "assets/image/Connect/img_no_device.png";
  static constexpr int kDeviceImageHeight = 240;
  // The handshake: a request every 200 ms; only a device in update mode
  // answers. The load starts on the fourth tick when none has answered.
  static constexpr uint32_t kHandshakeAddress = 0x12000000;
  static constexpr qint64 kHandshakePeriodMs = 200;
  static constexpr int kHandshakeRequests = 4;
  // Native progress kinds of a firmware transfer.
  static constexpr int64_t kFirmwareProgress = 1;
  static constexpr int64_t kFirmwareDone = 0;
  static constexpr int64_t kFirmwareFailed = -1;

  explicit DeviceConnectorPage(zr::Instance& instance, QWidget* parent = nullptr);
  ~DeviceConnectorPage() override;

  ConnectionStatusController& statusController() const;
  bool firstRun() const { return firstRun_; }
  // The view on show: 0 no device, 1 connected, 2 firmware update,
  // 3 connecting (the device found, its greeting and load under way).
  int currentView() const;

  // The firmware view's button: picks one ".bin" file and starts the
  // update with it. Completes with false when the file was refused (a
  // toast says why), true otherwise (also when nothing was chosen).
  zr::Future<bool> updateFirmware();

  ZrAfterConnectLoad& load() { return load_; }
  double firmwareProgressMarker() const { return firmwareMarker_.value(); }
  const QString& keptFirmwarePath() const { return keptFirmwarePath_; }
  zr::Route* loadDialog() const { return loadDialog_; }
  zr::Route* firmwareDialog() const { return firmwareDialog_; }
  // Built after the first frame, or at this first call.
  FirmwareView& firmwareView();
  // Null before the first connection of a first run, once the tips are
  // gone, and on a later run.
  FirstRunTips* tips() const { return tips_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void afterFirstFrame();
  void loadConnectingPicture();
  void start();
  void onStateChange(ConnectionStatus status);
  void onHandshakeTick();
  void onNotice(int64_t cmd);
  void onProcess(int64_t kind, int64_t current, int64_t total);
  void startLoad();
  void onLoadFinished(ZrAfterConnectLoad::Outcome outcome, const QString& why);
  void endLoad();
  void closeFirmwareDialog();
  void startKeptUpdate();
  void warn(const char16_t* key);
  void toast(const char16_t* key);
  void onWindowResize();
  void onWindowClose();
  void showStatus(ConnectionStatus status);
  void showMainLayout(bool shown);
  void updateFirmwareView();
  QWidget* buildNoDeviceView();
  QWidget* viewPlace();
  void buildConnectingViewOnce();
  QWidget* buildConnectingView();
  void applyConnectingTexts();
  QLabel* pictureLabel();
  QWidget* buildDeviceView(QLabel* image, QLabel* title, QLabel* hint);
  QWidget* buildConnectedView();
  void closeTips();
  void applyTexts();

  zr::Instance& instance_;
  ConnectionStatusController* status_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QLabel* noDeviceImage_ = nullptr;
  QLabel* noDeviceTitle_ = nullptr;
  QLabel* noDeviceHint_ = nullptr;
  QLabel* connectingImage_ = nullptr;
  QLabel* connectingTitle_ = nullptr;
  FirmwareView* firmwareView_ = nullptr;
  FirstRunTips* tips_ = nullptr;

  bool firstRun_ = false;
  std::optional<zr::AssetPixmapInBackground> noDevicePicture_;  // until the page is first shown
  zr::Timer handshakeTimer_;
  int handshakeTicks_ = 0;
  ZrAfterConnectLoad load_;
  QPointer<zr::Route> loadDialog_;
  zr::Observable<double> firmwareMarker_{0.0};
  zr::Observable<double> firmwareProgress_{0.0};
  zr::Observable<QString> firmwareText_;
  QPointer<zr::Route> firmwareDialog_;
  QString keptFirmwarePath_;
  zr::Timer resizeDebounce_;
  std::vector<zr::Subscription> subscriptions_;
};

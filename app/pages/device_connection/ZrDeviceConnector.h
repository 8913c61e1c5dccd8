#pragma once
// The main window's home page for the whole run: it starts the device
// watch, follows the connection status and shows the view of each status.
// It also listens to the window manager: it stores the window size (500 ms
// after the last resize) and handles the close button.
//
// Threads: GUI thread only.

#include <QWidget>

#include <vector>

#include "common/EventBus/ConnectionStatus.h"
#include "runtime/Subscription.h"
#include "runtime/TimerService.h"

class QLabel;
class QStackedWidget;
class ConnectionStatusController;

namespace zr {
class Instance;
}

class DeviceConnectorPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kResizeDebounceMs = 500;
  static constexpr const char* kNoDeviceImage = "assets/image/Connect/img_no_device.png";

  explicit DeviceConnectorPage(zr::Instance& instance, QWidget* parent = nullptr);
  ~DeviceConnectorPage() override;

  ConnectionStatusController& statusController() const;
  bool firstRun() const { return firstRun_; }
  // The view on show: 0 no device (also while connecting), 1 connected,
  // 2 firmware update.
  int currentView() const;

 private:
  void start();
  void onStateChange(ConnectionStatus status);
  void onWindowResize();
  void onWindowClose();
  void showStatus(ConnectionStatus status);
  QWidget* buildNoDeviceView();
  void applyTexts();

  zr::Instance& instance_;
  ConnectionStatusController* status_ = nullptr;
  QStackedWidget* views_ = nullptr;
  QLabel* noDeviceTitle_ = nullptr;
  QLabel* noDeviceHint_ = nullptr;

  bool firstRun_ = false;
  double firmwareProgressMarker_ = 0.0;
  QString keptFirmwarePath_;
  zr::Timer resizeDebounce_;
  std::vector<zr::Subscription> subscriptions_;
};

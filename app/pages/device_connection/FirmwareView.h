#pragma once
// The connection page's view of a device in update mode: the connected
// device's picture, "Device Connected", the button that picks a firmware
// file (shown while no update runs or waits), the line asking the user to
// keep the device connected (shown while an update runs) and the restart
// hint.
//
// Threads: GUI thread only.

#include <QWidget>

#include <functional>

namespace zr {
class Instance;
}

class QLabel;
class QPushButton;

class FirmwareView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kDeviceConnectedImage = "assets/image/Connect/img_device_connected.png";
  static constexpr int kImageHeight = 240;
  static constexpr int kBoxWidth = 260;
  static constexpr int kButtonHeight = 40;

  FirmwareView(zr::Instance& instance, std::function<void()> onUpdate, QWidget* parent = nullptr);

  void setButtonShown(bool shown);
  void setUpdatingShown(bool shown);
  void applyTexts();

  QPushButton* updateButton() const { return button_; }
  QLabel* updatingLine() const { return updating_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  zr::Instance& instance_;
  QLabel* image_ = nullptr;
  QLabel* connected_ = nullptr;
  QWidget* buttonBox_ = nullptr;
  QPushButton* button_ = nullptr;
  QLabel* updating_ = nullptr;
  QLabel* hint_ = nullptr;
};

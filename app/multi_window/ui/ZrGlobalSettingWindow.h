#pragma once
// The root widget of every settings window: the dark app shell with its own
// navigator (dialogs and toasts of the window open there), a page with the
// window's title in its app bar and the body of the window's kind below.
//
// It takes the main window's calls: "updateLocale" (the window's language),
// "sendDeviceObject" (the device's handle as 1 to 16 lower-case hex digits;
// the first one stays the window's current device, a handle already held
// changes nothing), "refreshUI" (a fresh
// model snapshot of the window's kind), "overrideIRName" and
// "overrideCloneName" (user slot names laid over a reloaded catalogue).
// What does not read is logged and changes nothing. Calls to the main
// window go through ZrMultiWindowManager::notificationMainWindow.
//
// The window can be left without the window manager's help: the cross at
// the right end of its title bar closes it, and so does Escape when nothing
// opened over the page (a dialog or menu closes first) and no control took
// the key for itself.
//
// Bodies hear of changes through the signals; a body built for a kind
// reads its model from here.
//
// Threads: GUI thread of the window's instance only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "model/ZrGlobalEQModel.h"
#include "model/ZrGlobalModel.h"
#include "multi_window/WindowKey.h"
#include "runtime/Future.h"
#include "runtime/Subscription.h"

namespace zr {
class Instance;
class Navigator;
}  // namespace zr
class QAbstractButton;
class QLabel;
class ZrDevice;
class ZrModelPreset;

class ZrGlobalSettingWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kPageColour = 0xFF080808;
  static constexpr QRgb kAppBarColour = 0xFF2B2C2E;
  static constexpr QRgb kTitleColour = 0xFFFFFFFF;
  static constexpr int kTitlePixels = 16;
  static constexpr int kAppBarHeight = 56;
  static constexpr int kBodyPadding = 10;
  static constexpr int kCloseSize = 24;
  static constexpr int kCloseMargin = 16;

  struct Models {
    std::optional<GlobalDataStruct> globalData;
    std::optional<ZrGlobalEQModel> eqModel;
    std::shared_ptr<ZrModelPreset> preset;
  };

  ZrGlobalSettingWindow(zr::Instance& instance, WindowKey windowKey, QString title, Models models,
                        QWidget* parent = nullptr);
  ~ZrGlobalSettingWindow() override;

  // The calls of the main window (see the file comment).
  void handleMethodCallback(const QString& method, const QString& argument);

  zr::Instance& instance() const { return instance_; }
  WindowKey windowKey() const { return windowKey_; }
  const QString& title() const { return title_; }
  const std::optional<GlobalDataStruct>& globalData() const { return models_.globalData; }
  const std::optional<ZrGlobalEQModel>& eqModel() const { return models_.eqModel; }
  const std::shared_ptr<ZrModelPreset>& preset() const { return models_.preset; }
  // The device built from the first "sendDeviceObject", or null.
  const std::shared_ptr<ZrDevice>& device() const { return device_; }
  QWidget* body() const { return body_; }
  zr::Navigator& navigator() const { return *navigator_; }
  QAbstractButton& closeButton() const { return *closeButton_; }
  // Closes the window as the user would from its title bar.
  void closeWindow();

 signals:
  void modelRefreshed();
  void deviceAvailable();
  void namesOverridden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* createBody(WindowKey key);
  QWidget* createEQBody();
  void retranslate();
  void receiveDevice(const QString& text);
  void refresh(const QString& text);
  void overrideNames(const QString& text, bool clones);

  zr::Instance& instance_;
  WindowKey windowKey_;
  QString title_;
  Models models_;
  std::shared_ptr<ZrDevice> device_;
  zr::Navigator* navigator_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QAbstractButton* closeButton_ = nullptr;
  // The top-level widget whose keys this window watches for Escape.
  QPointer<QWidget> keyWindow_;
  QWidget* body_ = nullptr;
  // Dropped (so cancelled) with the window.
  std::vector<zr::Future<zr::Done>> catalogueReloads_;
  // The last names of each kind, laid over every reload: a reload made for
  // the clone names must not lose the IR names laid over the one before.
  std::optional<QStringList> irNames_;
  std::optional<QStringList> cloneNames_;
  std::vector<zr::Subscription> subscriptions_;
};

#pragma once
// The platform services registered for one window, looked up by the
// application. The window that hosts an instance registers them; the main
// window also keeps the hook that registers the services of every settings
// window created later.
//
// The folders, the preferences store and the URL opener live in the Instance
// itself; registering them marks them as offered to this window.
//
// Threads: GUI thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class MultiWindow;
class QWidget;
class ScreenInfo;
class WindowManager;
class ZrCompressionService;

namespace zr {
class Instance;
}

class PlatformServices {
 public:
  // Names, as registered.
  static constexpr const char* kMultiWindow = "multi_window";
  static constexpr const char* kCompression = "compression";
  static constexpr const char* kFolders = "folders";
  static constexpr const char* kScreenInfo = "screen_info";
  static constexpr const char* kPreferences = "preferences";
  static constexpr const char* kUrlOpener = "url_opener";
  static constexpr const char* kWindowManager = "window_manager";
  static constexpr const char* kFilePicker = "file_picker";

  // Registers the services of a newly created settings window.
  using NewWindowHook = std::function<void(zr::Instance& instance, QWidget& window)>;

  static PlatformServices& of(zr::Instance& instance);

  void registerWindowManager(std::shared_ptr<WindowManager> windowManager);
  void registerScreenInfo(std::shared_ptr<ScreenInfo> screenInfo);
  void registerCompression(std::shared_ptr<ZrCompressionService> compression);
  void registerMultiWindow(std::shared_ptr<MultiWindow> multiWindow);
  // A service whose object lives in the Instance.
  void registerInstanceService(const char* name);

  // Throws std::logic_error when the window has no such service.
  WindowManager& windowManager() const;
  ScreenInfo& screenInfo() const;
  ZrCompressionService& compression() const;
  const MultiWindow& multiWindow() const;
  bool has(const char* name) const { return registered_.contains(QString::fromLatin1(name)); }
  const QStringList& registrationOrder() const { return registered_; }

  void setNewWindowHook(NewWindowHook hook) { newWindowHook_ = std::move(hook); }
  const NewWindowHook& newWindowHook() const { return newWindowHook_; }

 private:
  void add(const char* name);

  QStringList registered_;
  std::shared_ptr<WindowManager> windowManager_;
  std::shared_ptr<ScreenInfo> screenInfo_;
  std::shared_ptr<ZrCompressionService> compression_;
  std::shared_ptr<MultiWindow> multiWindow_;
  NewWindowHook newWindowHook_;
};

/*
 * Holds the window's platform services in the instance's singleton store. Each register call
 * stores a shared pointer and records the service's name once in registered_. Each accessor
 * returns the service, or throws std::logic_error naming it when none was registered.
 */
#include "services/PlatformServices.h"

#include "multi_window/MultiWindowService.h"
#include "runtime/Instance.h"
#include "services/ScreenInfo.h"
#include "services/WindowManager.h"
#include "services/ZrCompressionService.h"

namespace {

template <class T>
T& required(const std::shared_ptr<T>& service, const char* name) {
  // An empty pointer throws, with the service's name in the message, whether the service was never
  // registered or was registered as null.
  if (!service) throw std::logic_error(std::string("This window has no ") + name + " service");
  return *service;
}

}  // namespace

PlatformServices& PlatformServices::of(zr::Instance& instance) { return instance.singletons().get<PlatformServices>(); }

void PlatformServices::add(const char* name) {
  const QString key = QString::fromLatin1(name);
  // Registering again replaces the service but keeps a single entry for its name.
  if (!registered_.contains(key)) registered_ << key;
}

void PlatformServices::registerWindowManager(std::shared_ptr<WindowManager> windowManager) {
  windowManager_ = std::move(windowManager);
  add(kWindowManager);
}

void PlatformServices::registerScreenInfo(std::shared_ptr<ScreenInfo> screenInfo) {
  screenInfo_ = std::move(screenInfo);
  add(kScreenInfo);
}

void PlatformServices::registerCompression(std::shared_ptr<ZrCompressionService> compression) {
  compression_ = std::move(compression);
  add(kCompression);
}

void PlatformServices::registerMultiWindow(std::shared_ptr<MultiWindow> multiWindow) {
  multiWindow_ = std::move(multiWindow);
  add(kMultiWindow);
}

// Records a name without storing any pointer here.
void PlatformServices::registerInstanceService(const char* name) { add(name); }

WindowManager& PlatformServices::windowManager() const { return required(windowManager_, kWindowManager); }

ScreenInfo& PlatformServices::screenInfo() const { return required(screenInfo_, kScreenInfo); }

ZrCompressionService& PlatformServices::compression() const { return required(compression_, kCompression); }

// Returned const, unlike the other services.
const MultiWindow& PlatformServices::multiWindow() const { return required(multiWindow_, kMultiWindow); }

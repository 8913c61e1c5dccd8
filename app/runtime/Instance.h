#pragma once
// One window's context: the application's "isolate". Every window (the main
// window and each settings window) gets its own Instance, created from its
// argument list; everything mutable the window uses lives here, so two
// windows share nothing but the native library and immutable data.
//
// The instance owns its task queue and timers (its event loop), its message
// ports, event bus, controller registry, per-instance singletons (the
// navigator among them, see Navigator::of), locale and text-size scale, and
// its platform services. close() shuts all of it down: ports first, then the
// queue (pending work is dropped), timers, controllers (close hooks run) and
// singletons.
//
// Threads: GUI thread only, except what the members' own headers allow from
// other threads (TaskQueue::post, MessagePorts::post).

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "common/EventBus/GlobalEventBus.h"
#include "common/style/TextSizeScale.h"
#include "runtime/AssetLoader.h"
#include "runtime/Clock.h"
#include "runtime/ControllerRegistry.h"
#include "runtime/FilePicker.h"
#include "runtime/Folders.h"
#include "runtime/MessagePorts.h"
#include "runtime/Observable.h"
#include "runtime/Preferences.h"
#include "runtime/Singletons.h"
#include "runtime/TaskQueue.h"
#include "runtime/TimerService.h"
#include "runtime/UrlOpener.h"

namespace zr {

struct InstanceConfig {
  QStringList arguments;
  // The loop's clock; must outlive the instance. Null: the instance makes a
  // SystemClock of its own.
  Clock* clock = nullptr;
  // Null: the platform's folders, resources and store.
  std::optional<Folders> folders;
  std::optional<AssetLoader> assets;
  QString preferencesFile;  // empty: Preferences::defaultFilePath()
  std::shared_ptr<FilePicker> filePicker;
  UrlOpener urlOpener;
};

class Instance {
 public:
  static constexpr const char* kDefaultLocale = "en_US";

  explicit Instance(InstanceConfig config);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  const QStringList& arguments() const { return arguments_; }

  Clock& clock() { return *clock_; }
  TaskQueue& tasks() { return tasks_; }
  TimerService& timers() { return timers_; }
  MessagePorts& ports() { return ports_; }
  GlobalEventBus& eventBus() { return eventBus_; }
  ControllerRegistry& controllers() { return controllers_; }
  Singletons& singletons() { return singletons_; }

  // Language of the window's texts, e.g. "en_US", "zh_CN", "ja".
  Observable<QString>& locale() { return locale_; }
  // The window's text sizes (base sizes until the font-size preference has
  // been applied).
  TextSizeScale& textSizeScale() { return textSizeScale_; }

  // Opened at the first use: a window that never asks reads nothing.
  Preferences& preferences();
  const Folders& folders() const { return folders_; }
  const AssetLoader& assets() const { return assets_; }
  // Throws std::logic_error when the instance was created without one.
  FilePicker& filePicker();
  const UrlOpener& urlOpener() const { return urlOpener_; }

  void close();
  bool isClosed() const { return closed_; }

 private:
  QStringList arguments_;
  std::unique_ptr<Clock> ownClock_;
  Clock* clock_;
  TaskQueue tasks_;
  TimerService timers_;
  MessagePorts ports_;
  GlobalEventBus eventBus_;
  ControllerRegistry controllers_;
  Singletons singletons_;
  Observable<QString> locale_{QString::fromLatin1(kDefaultLocale)};
  TextSizeScale textSizeScale_;
  Folders folders_;
  AssetLoader assets_;
  QString preferencesFile_;
  std::unique_ptr<Preferences> preferences_;
  std::shared_ptr<FilePicker> filePicker_;
  UrlOpener urlOpener_;
  bool closed_ = false;
};

}  // namespace zr

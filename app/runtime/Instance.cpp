/*
 * Builds a window's runtime from its config, filling in a clock, folders, assets and preferences
 * path where none are given, and shuts it down once.
 */
#include "runtime/Instance.h"

#include <stdexcept>

#include "runtime/SystemClock.h"

namespace zr {

namespace {

// An owned SystemClock only when the config gives no clock; otherwise null, and clock_ points at
// the caller's.
std::unique_ptr<Clock> clockUnlessGiven(Clock* given) {
  if (given != nullptr) return nullptr;
  return std::make_unique<SystemClock>();
}

}  // namespace

// Members start in their declared order, so ownClock_ exists before clock_ reads it, and clock_
// before the queue and timers use it.
Instance::Instance(InstanceConfig config)
    : arguments_(std::move(config.arguments)),
      ownClock_(clockUnlessGiven(config.clock)),
      clock_(config.clock != nullptr ? config.clock : ownClock_.get()),
      tasks_(*clock_),
      timers_(*clock_, tasks_),
      ports_(tasks_),
      eventBus_(tasks_),
      singletons_(*this),
      folders_(config.folders ? std::move(*config.folders) : Folders::system()),
      assets_(config.assets ? std::move(*config.assets) : AssetLoader::bundled()),
      preferencesFile_(config.preferencesFile.isEmpty() ? Preferences::defaultFilePath()
                                                        : std::move(config.preferencesFile)),
      filePicker_(std::move(config.filePicker)),
      urlOpener_(std::move(config.urlOpener)) {}

Instance::~Instance() { close(); }

Preferences& Instance::preferences() {
  if (!preferences_) preferences_ = std::make_unique<Preferences>(preferencesFile_);
  return *preferences_;
}

FilePicker& Instance::filePicker() {
  if (!filePicker_) throw std::logic_error("This window has no file picker");
  return *filePicker_;
}

void Instance::close() {
  // A second close, such as the destructor's after an explicit one, does nothing.
  if (closed_) return;
  closed_ = true;
  ports_.closeAll();
  tasks_.close();
  timers_.cancelAll();
  controllers_.removeAll();
  singletons_.clear();
  // Only preferences already opened through preferences() are synced.
  if (preferences_) preferences_->sync();
}

}  // namespace zr

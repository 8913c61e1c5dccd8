#pragma once
// Work handed to another thread (a scheduler task, a loader's hand-over)
// holds a lifeline to its owner and runs only while the owner still takes
// work. The owner ends the lifeline before it stops or goes away.
//
// Thread safety: any thread. end() waits for a runIfAlive in progress, so it
// must not be called from inside one.

#include <memory>
#include <mutex>

namespace zr {

class ZrLifeline {
public:
  static std::shared_ptr<ZrLifeline> make() { return std::make_shared<ZrLifeline>(); }

  // Runs `work` under the lifeline's lock when the owner is alive; returns
  // whether it ran.
  template <typename Work>
  bool runIfAlive(Work&& work) {
    std::lock_guard lock(mutex_);
    if (!alive_)
      return false;
    work();
    return true;
  }

  // After it returns no work runs under this lifeline any more.
  void end() {
    std::lock_guard lock(mutex_);
    alive_ = false;
  }

  bool alive() const {
    std::lock_guard lock(mutex_);
    return alive_;
  }

private:
  mutable std::mutex mutex_;
  bool alive_ = true;
};

}  // namespace zr

#include "link/LibraryMessageThread.h"

#include <juce_events/juce_events.h>

#include <future>

namespace zr {

LibraryMessageThread::LibraryMessageThread() {
  std::promise<void> running;
  auto ready = running.get_future();
  thread_ = std::thread([this, &running, stopPosted = stopPosted_.get_future()] {
    id_ = std::this_thread::get_id();
    juce::Thread::setCurrentThreadName("ZrMessageThread");
    auto* manager = juce::MessageManager::getInstance();
    manager->setCurrentThreadAsMessageThread();
    running.set_value();
    manager->runDispatchLoop();
    stopPosted.wait();
    // JUCE's timer thread and the other shutdown-deleted objects belong to
    // this thread's life.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
  });
  ready.wait();
}

LibraryMessageThread::~LibraryMessageThread() {
  // Asked on the message thread itself: from another thread JUCE's
  // stopDispatchLoop may still be writing to the manager when the loop has
  // already ended and deleted it.
  juce::MessageManager::callAsync([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
  stopPosted_.set_value();
  thread_.join();
}

void LibraryMessageThread::prepareOwner() {
  // JUCE's list of shutdown-deleted objects (its timer thread among them) is
  // created on first use: without this it would be created after the owner
  // and emptied before the owner's destructor ends the thread.
  struct Probe final : juce::DeletedAtShutdown {};
  Probe probe;
  // JUCE's holder of the current thread is likewise made on first use, and a
  // JUCE thread first uses it as it starts: made by that thread, it would be
  // destroyed at unload before the owner had joined the thread.
  juce::Thread::getCurrentThread();
}

void LibraryMessageThread::post(std::function<void()> task) { juce::MessageManager::callAsync(std::move(task)); }

}  // namespace zr

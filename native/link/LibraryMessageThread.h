#pragma once
// The library's own JUCE message thread on Linux: JUCE's timers and posted
// calls run on it. There is at most one per process (JUCE has one message
// manager); the library runtime creates it on first use and destroys it at
// unload.
//
// Thread safety: post() and isThisThread() may be called from any thread.
// Construction and destruction happen on one thread, never on the message
// thread itself.

#include <functional>
#include <future>
#include <thread>

namespace zr {

class LibraryMessageThread {
public:
  // Returns once the thread runs JUCE's dispatch loop.
  LibraryMessageThread();
  // Stops the dispatch loop, deletes JUCE's message-thread objects on that
  // thread and joins it. Calls posted but not yet run are dropped.
  ~LibraryMessageThread();

  LibraryMessageThread(const LibraryMessageThread&) = delete;
  LibraryMessageThread& operator=(const LibraryMessageThread&) = delete;

  bool isThisThread() const { return std::this_thread::get_id() == id_; }

  // Creates the process-wide JUCE objects that ending the thread (or any
  // JUCE thread) relies on. An owner that ends such a thread from its own
  // static destructor calls this in its constructor, so that they are
  // destroyed after it.
  static void prepareOwner();

  // Runs `task` on the message thread soon.
  void post(std::function<void()> task);

private:
  std::thread thread_;
  std::thread::id id_;
  // Set once the stop request has been posted completely: JUCE's queue must
  // not be deleted while a post into it is still unlocking.
  std::promise<void> stopPosted_;
};

}  // namespace zr

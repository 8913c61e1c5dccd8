#pragma once
// Brings a user's WAV file to the device's IR format off the GUI thread:
// the library's getNormalWav converts it (one conversion at a time, since
// the library writes every conversion of this process to the same working
// file, "work-<process id>-Temporary.wav" in its cache folder), the
// converted file is read and deleted at once, whatever becomes of the
// import, and its bytes, cut to start with the "fmt " chunk after the RIFF
// header, are posted back to the instance's loop.
//
// Threads: convert() on the GUI thread (it resolves the library's function
// there); the answer runs on the GUI thread. The worker is one of the
// instance's singletons: destroying it waits for a conversion in progress,
// whose answer is then dropped with the instance's queue.

#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <vector>

namespace zr {
class Instance;
}

class NormalWavWorker {
 public:
  struct Result {
    std::vector<uint8_t> bytes;  // empty on failure
    QString error;
  };

  explicit NormalWavWorker(zr::Instance& instance);
  ~NormalWavWorker();
  NormalWavWorker(const NormalWavWorker&) = delete;
  NormalWavWorker& operator=(const NormalWavWorker&) = delete;

  void convert(const QString& path, std::function<void(Result)> answer);
  // Waits until no conversion runs (tests).
  void waitForIdle();

 private:
  zr::Instance& instance_;
  QThreadPool pool_;
};

#pragma once
// The load that follows a new connection: the effect catalogue read again,
// then the device's state step by step (zrDeviceStateSteps), with the
// progress and message a progress dialog shows.
//
// Every step's wait has its time-out; a step whose read-only request timed
// out is sent again, kResends times at most, before the load gives up.
//
// Each start() begins a new generation: stop() and a new start() end the
// generation under way, cancel its wait and its step, and nothing of a
// stale generation sends, reports or touches the observables again. A load
// cancelled from outside (the device gone: its waits were ended) ends
// without a report.
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <functional>

#include "runtime/Future.h"
#include "runtime/Observable.h"

namespace zr {
class Instance;
}

class ZrAfterConnectLoad {
 public:
  // Extra sends of a step's request after its wait timed out.
  static constexpr int kResends = 2;

  enum class Outcome {
    loaded,            // every step answered and the catalogue is ready
    catalogueMissing,  // every step answered but the catalogue did not load
    failed,            // a step was not answered (or could not be sent)
  };
  // `why` names the fault for the two failures; empty when loaded.
  using Finished = std::function<void(Outcome outcome, const QString& why)>;

  explicit ZrAfterConnectLoad(zr::Instance& instance);
  ~ZrAfterConnectLoad();
  ZrAfterConnectLoad(const ZrAfterConnectLoad&) = delete;
  ZrAfterConnectLoad& operator=(const ZrAfterConnectLoad&) = delete;

  // Ends a load under way, sets progress 0 and an empty message, and
  // starts over. `finished` hears this generation's end once.
  void start(Finished finished);
  void stop();
  bool isRunning() const { return run_.isValid() && !run_.isDone(); }
  int generation() const { return generation_; }

  zr::Observable<double> progress{0.0};
  zr::Observable<QString> message;

 private:
  void end(int generation, const zr::Future<zr::Done>::Outcome& outcome);

  zr::Instance& instance_;
  int generation_ = 0;
  zr::Future<zr::Done> run_;
  Finished finished_;
};

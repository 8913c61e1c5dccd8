#pragma once
// The device's state loaded in order, one request and its reply at a time:
// preset list, current preset, edited flag, user IR list, user clone list,
// global settings, drum, global EQ. The connection page runs it after the
// handshake (with the catalogue read first and its own progress dialog);
// the factory-reset reload runs the same steps.
//
// The run's future completes when the last reply has arrived, or fails with
// the first step that failed (not sent, timed out, cancelled); no later step
// is sent then. Cancelling it (or dropping its last holder) cancels the step
// under way. Each step's wait has its time-out (ZrDeviceWaits), so a run
// always ends.
//
// Threads: GUI thread of the owning instance only.

#include <QString>

#include <functional>
#include <vector>

#include "runtime/Future.h"

namespace zr {
class Instance;
}

struct ZrLoadStep {
  QString name;
  std::function<zr::Future<zr::Done>()> start;
  double progressAfter = 0.0;  // the share of the load done once it ends
};

// The steps of the device's state, with the connection page's progress
// values (0.2 after the list ... 1.0 after the EQ). Each step finds the
// instance's preset controller when it starts.
std::vector<ZrLoadStep> zrDeviceStateSteps(zr::Instance& instance);

// Runs `steps` in order; `onProgress` hears each step's progressAfter as it
// ends.
zr::Future<zr::Done> zrRunLoadSequence(std::vector<ZrLoadStep> steps,
                                       std::function<void(double progress)> onProgress = {});

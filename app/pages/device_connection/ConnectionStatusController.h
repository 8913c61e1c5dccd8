#pragma once
// The connection page's status, registered under its type while the page
// lives; the page's view follows it.
//
// Threads: GUI thread only.

#include "common/EventBus/ConnectionStatus.h"
#include "runtime/Observable.h"

class ConnectionStatusController {
 public:
  zr::Observable<ConnectionStatus> status{ConnectionStatus::notConnected};
};

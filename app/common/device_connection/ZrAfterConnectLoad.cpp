#include "common/device_connection/ZrAfterConnectLoad.h"

#include <QDebug>

#include <memory>
#include <utility>
#include <vector>

#include "common/l10n/localizations.h"
#include "model/ZrLoadSequence.h"
#include "model/ZrModelManagerCenter.h"
#include "runtime/AppLog.h"
#include "runtime/Instance.h"

namespace {

// The sends of one step: the first and the resends left.
struct Attempts {
  QString name;
  std::function<zr::Future<zr::Done>()> send;
  int resendsLeft = 0;
  zr::Promise<zr::Done> promise;
  zr::Future<zr::Done> current;
};

void sendOnce(const std::shared_ptr<Attempts>& attempts) {
  attempts->current = attempts->send();
  // Holds the attempts until this send ends; every send ends (its wait has
  // a time-out, and giving up the step cancels it).
  attempts->current.then([attempts](const zr::Future<zr::Done>::Outcome& outcome) {
    if (!attempts->promise.isPending()) return;
    if (outcome.ok()) {
      attempts->promise.complete(zr::Done{});
    } else if (outcome.error->cause == zr::FutureError::Cause::timedOut && attempts->resendsLeft > 0) {
      --attempts->resendsLeft;
      qInfo().noquote() << QStringLiteral("No answer to the %1 request, sending it again").arg(attempts->name);
      sendOnce(attempts);
    } else {
      attempts->promise.fail(*outcome.error);
    }
  });
}

// `step` with its request sent again after a wait that timed out.
ZrLoadStep withResends(ZrLoadStep step, int resends) {
  step.start = [name = step.name, send = std::move(step.start), resends] {
    auto attempts = std::make_shared<Attempts>();
    attempts->name = name;
    attempts->send = send;
    attempts->resendsLeft = resends;
    zr::Future<zr::Done> future = attempts->promise.future();
    std::weak_ptr<Attempts> weak = attempts;
    attempts->promise.onEnd([weak] {
      if (const auto attempts = weak.lock()) attempts->current.cancel(QStringLiteral("the step was given up"));
    });
    sendOnce(attempts);
    return future;
  };
  return step;
}

}  // namespace

ZrAfterConnectLoad::ZrAfterConnectLoad(zr::Instance& instance) : instance_(instance) {}

ZrAfterConnectLoad::~ZrAfterConnectLoad() { stop(); }

void ZrAfterConnectLoad::stop() {
  ++generation_;
  finished_ = {};
  // Cancelling runs the continuation of the ended generation, which finds
  // itself stale.
  zr::Future<zr::Done> run = std::exchange(run_, {});
  run.cancel(QStringLiteral("the connection's load ended"));
}

void ZrAfterConnectLoad::start(Finished finished) {
  stop();
  const int generation = generation_;
  finished_ = std::move(finished);
  progress.set(0.0);
  message.set(QString());

  std::vector<ZrLoadStep> steps;
  // The catalogue is read again. Whether it is usable is asked at the end,
  // so a catalogue that does not read never keeps the device's state out:
  // this step ends well whatever the read's outcome.
  steps.push_back({QStringLiteral("catalogue"),
                   [this] {
                     zr::Promise<zr::Done> read(QStringLiteral("The catalogue"));
                     zr::Future<zr::Done> done = read.future();
                     zr::Future<zr::Done> onInit = instance_.singletons().get<ZrModelManagerCenter>().onInit();
                     onInit.then([read](const zr::Future<zr::Done>::Outcome&) mutable { read.complete(zr::Done{}); });
                     read.onEnd([onInit] { onInit.cancel(); });
                     return done;
                   },
                   0.0});
  for (ZrLoadStep& step : zrDeviceStateSteps(instance_)) steps.push_back(withResends(std::move(step), kResends));

  run_ = zrRunLoadSequence(std::move(steps), [this, generation](double share) {
    if (generation != generation_) return;
    if (share >= 1.0) message.set(zrTr(instance_.locale().value(), u"Load complete"));
    progress.set(share);
  });
  run_.then([this, generation](const zr::Future<zr::Done>::Outcome& outcome) { end(generation, outcome); });
}

void ZrAfterConnectLoad::end(int generation, const zr::Future<zr::Done>::Outcome& outcome) {
  if (generation != generation_) return;
  Finished finished = std::exchange(finished_, {});
  if (!outcome.ok()) {
    qInfo().noquote() << QStringLiteral("The after-connect load ended: ") + outcome.error->message;
    if (outcome.error->cause == zr::FutureError::Cause::cancelled) return;
    if (finished) finished(Outcome::failed, outcome.error->message);
    return;
  }
  const ZrModelManagerCenter& catalogue = instance_.singletons().get<ZrModelManagerCenter>();
  if (!catalogue.isCatalogueReady()) {
    qCWarning(zrLog).noquote() << QStringLiteral("The device's state is loaded, the effect catalogue is not: ") +
                                catalogue.lastError();
    if (finished) finished(Outcome::catalogueMissing, catalogue.lastError());
    return;
  }
  if (finished) finished(Outcome::loaded, QString());
}

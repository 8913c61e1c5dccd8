#pragma once
// A one-shot result that arrives later: the reply a request waits for, the
// end of a catalogue load, a step of a longer exchange.
//
// A Promise makes the future and completes it exactly once, with a value or
// with an error saying why not (timed out, cancelled, failed). Whoever holds
// the Future can cancel it; dropping the last Future that refers to a
// pending result cancels it too. Either way the promise's clean-up runs
// (the waiter unsubscribes and stops its timer), so a caller that gives up
// leaves nothing behind. Once done, nothing changes it again.
//
// Continuations run once, inside the call that completes the future (a bus
// delivery, a timer task, cancel()), or at once when added to a future that
// is already done. The continuations of a future dropped while pending never
// run: nobody is left to tell.
//
// Threads: GUI thread of the owning instance only (no locks).

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr {

// The value of a future that only says "finished".
struct Done {
  bool operator==(const Done&) const = default;
};

struct FutureError {
  enum class Cause { timedOut, cancelled, failed };
  Cause cause = Cause::failed;
  QString message;  // names what was awaited and why it ended
};

namespace detail {

// What a registry of pending work (see ZrDeviceWaits) needs to end any
// future, whatever its value type.
class FutureStateBase {
 public:
  virtual ~FutureStateBase() = default;
  virtual void cancel(const QString& why) = 0;
  virtual bool isDone() const = 0;
};

template <class T>
class FutureState final : public FutureStateBase, public std::enable_shared_from_this<FutureState<T>> {
 public:
  struct Outcome {
    std::optional<T> value;
    std::optional<FutureError> error;
    bool ok() const { return value.has_value(); }
  };
  using Continuation = std::function<void(const Outcome&)>;

  explicit FutureState(QString what) : what_(std::move(what)) {}
  ~FutureState() override {
    // The last holder went while the result was pending.
    if (!outcome_) runCleanups();
  }

  bool isDone() const override { return outcome_.has_value(); }
  const Outcome* outcome() const { return outcome_ ? &*outcome_ : nullptr; }
  const QString& what() const { return what_; }

  void addCleanup(std::function<void()> cleanup) {
    if (outcome_) {
      cleanup();
      return;
    }
    cleanups_.push_back(std::move(cleanup));
  }

  void then(Continuation continuation) {
    if (outcome_) {
      continuation(*outcome_);
      return;
    }
    continuations_.push_back(std::move(continuation));
  }

  bool finish(Outcome outcome) {
    if (outcome_) return false;
    // Continuations may drop the last holder: stay alive until they return.
    const auto self = this->shared_from_this();
    outcome_.emplace(std::move(outcome));
    runCleanups();
    std::vector<Continuation> continuations = std::move(continuations_);
    continuations_.clear();
    for (const Continuation& continuation : continuations) continuation(*outcome_);
    return true;
  }

  void cancel(const QString& why) override {
    finish({std::nullopt, FutureError{FutureError::Cause::cancelled, what_ + QStringLiteral(" cancelled: ") + why}});
  }

 private:
  void runCleanups() {
    std::vector<std::function<void()>> cleanups = std::move(cleanups_);
    cleanups_.clear();
    for (const auto& cleanup : cleanups) cleanup();
  }

  QString what_;
  std::optional<Outcome> outcome_;
  std::vector<std::function<void()>> cleanups_;
  std::vector<Continuation> continuations_;
};

}  // namespace detail

template <class T>
class Promise;

template <class T>
class Future {
 public:
  using Outcome = typename detail::FutureState<T>::Outcome;
  using Continuation = typename detail::FutureState<T>::Continuation;

  // An empty handle: not valid, never completes.
  Future() = default;

  // A future that is already done.
  static Future completed(T value, QString what = {}) {
    Future future(std::make_shared<detail::FutureState<T>>(std::move(what)));
    future.state_->finish({std::move(value), std::nullopt});
    return future;
  }
  static Future failed(FutureError error, QString what = {}) {
    Future future(std::make_shared<detail::FutureState<T>>(std::move(what)));
    future.state_->finish({std::nullopt, std::move(error)});
    return future;
  }

  bool isValid() const { return state_ != nullptr; }
  bool isDone() const { return state_ && state_->isDone(); }
  // Null until done.
  const Outcome* outcome() const { return state_ ? state_->outcome() : nullptr; }
  // What the future waits for, as its maker named it.
  QString what() const { return state_ ? state_->what() : QString(); }

  // Runs `continuation` once with the outcome (see the file comment for
  // when). Returns this future.
  const Future& then(Continuation continuation) const {
    if (state_) state_->then(std::move(continuation));
    return *this;
  }

  // Ends a pending future with the error "cancelled"; no effect once done.
  void cancel(const QString& why = QStringLiteral("by its holder")) const {
    if (state_) state_->cancel(why);
  }

  // The shared state, for registries that end pending work in bulk.
  std::weak_ptr<detail::FutureStateBase> handle() const { return state_; }

 private:
  friend class Promise<T>;
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

  std::shared_ptr<detail::FutureState<T>> state_;
};

template <class T>
class Promise {
 public:
  // `what` names what is awaited; it starts every error message.
  explicit Promise(QString what = {}) : pending_(std::make_shared<detail::FutureState<T>>(std::move(what))) {}

  // The future; the first call hands over the state, so that the future's
  // holders own it from then on. Later calls give another handle to it
  // while it lives.
  Future<T> future() {
    if (pending_) {
      state_ = pending_;
      return Future<T>(std::move(pending_));
    }
    return Future<T>(state_.lock());
  }

  // False when already done or nobody holds the future any more.
  bool complete(T value) { return finish({std::move(value), std::nullopt}); }
  bool fail(FutureError::Cause cause, const QString& why) {
    const auto state = lockedState();
    if (!state) return false;
    return state->finish({std::nullopt, FutureError{cause, state->what() + QStringLiteral(" ") + why}});
  }
  // Passes on an error as it stands (one future ending with another's).
  bool fail(FutureError error) { return finish({std::nullopt, std::move(error)}); }

  // Runs once when the future ends, whatever ends it (a value, an error, a
  // cancel, its last holder dropping it).
  void onEnd(std::function<void()> cleanup) {
    if (const auto state = lockedState()) state->addCleanup(std::move(cleanup));
  }

  bool isPending() const {
    const auto state = pending_ ? pending_ : state_.lock();
    return state && !state->isDone();
  }

 private:
  std::shared_ptr<detail::FutureState<T>> lockedState() const { return pending_ ? pending_ : state_.lock(); }
  bool finish(typename detail::FutureState<T>::Outcome outcome) {
    const auto state = lockedState();
    return state && state->finish(std::move(outcome));
  }

  // Held until future() hands it over (so that onEnd can come first).
  std::shared_ptr<detail::FutureState<T>> pending_;
  std::weak_ptr<detail::FutureState<T>> state_;
};

// A future of `source` ending: Done when it has a value, its error as it
// stands otherwise. Cancelling the result (or dropping it) cancels `source`.
template <class T>
Future<Done> whenDone(Future<T> source) {
  Promise<Done> promise(source.what());
  Future<Done> done = promise.future();
  source.then([promise](const typename Future<T>::Outcome& outcome) mutable {
    if (outcome.ok()) {
      promise.complete(Done{});
    } else {
      promise.fail(*outcome.error);
    }
  });
  promise.onEnd([source] { source.cancel(); });
  return done;
}

}  // namespace zr

#pragma once
// The bookkeeping of one refinement run: the step g that scales each
// iteration's correction, the best error so far and the snapshot of the
// state that scored it.
//
// Each iteration runs with the current step, which then shrinks by 0.9. An
// error below the best takes a snapshot; one more than 1.2 times the best
// restores the snapshot and halves the step; anything between changes
// nothing. The run ends on the snapshot. A run that never scored below its
// starting bound (or only produced NaN) has no snapshot: nothing is
// restored then, mid-run or at the end, and it ends with its last
// iteration's state.
//
// Thread safety: a plain value; one thread at a time.

#include <optional>
#include <utility>

namespace zr {

class RefinementControl {
 public:
  static constexpr float kStartingBest = 100.0f;

  enum class Verdict { improved, muchWorse, within };

  float step() const { return step_; }
  float bestError() const { return best_; }

  // Judges an iteration that ran with step(); the step shrinks by 0.9 first.
  Verdict judge(float error) {
    step_ *= 0.9f;
    if (error < best_) {
      best_ = error;
      return Verdict::improved;
    }
    if (error > 1.2f * best_) {
      step_ *= 0.5f;
      return Verdict::muchWorse;
    }
    return Verdict::within;
  }

 private:
  float step_ = 1.0f;
  float best_ = kStartingBest;
};

// Runs `iterations` rounds of `iterate(state, step) -> error` under the rule
// above and returns the best error (kStartingBest when none was lower).
template <typename State, typename Iterate>
float runRefinement(State& state, int iterations, Iterate&& iterate) {
  RefinementControl control;
  std::optional<State> snapshot;
  for (int i = 0; i < iterations; ++i) {
    const float error = iterate(state, control.step());
    switch (control.judge(error)) {
      case RefinementControl::Verdict::improved:
        snapshot = state;
        break;
      case RefinementControl::Verdict::muchWorse:
        if (snapshot) state = *snapshot;
        break;
      case RefinementControl::Verdict::within:
        break;
    }
  }
  if (snapshot) state = std::move(*snapshot);
  return control.bestError();
}

}  // namespace zr

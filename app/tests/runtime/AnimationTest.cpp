/*
 * Drives zr::Animation on a virtual clock that starts at 5,000 ms, so frames come only when a test
 * advances time. The tests fix the frame spacing, the mapping from progress to value through the
 * curve, and the status sequence for forward, reverse, repeat and stop. They also check that
 * nothing stays scheduled once an animation ends or is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/Animation.h"
#include "runtime/TaskQueue.h"
#include "runtime/TimerService.h"
#include "runtime/VirtualClock.h"

using zr::Animation;
using Status = zr::Animation::Status;

namespace {

struct AnimationFixture : ::testing::Test {
  zr::VirtualClock clock{5'000};
  zr::TaskQueue queue{clock};
  zr::TimerService timers{clock, queue};

  // The default linear curve makes value equal progress, so values read directly as fractions of
  // the duration.
  std::unique_ptr<Animation> make(qint64 durationMs, QEasingCurve curve = QEasingCurve(QEasingCurve::Linear)) {
    return std::make_unique<Animation>(clock, timers, durationMs, std::move(curve));
  }
};

}  // namespace

TEST(AnimationCurve, CubicCurveFollowsItsControlPoints) {
  // Reference values of the Bezier curve (0.075, 0.82), (0.165, 1.0), solved
  // for x by bisection.
  const QEasingCurve curve = Animation::cubic(0.075, 0.82, 0.165, 1.0);
  const struct {
    double x;
    double y;
  } cases[] = {{0.0, 0.0}, {0.1, 0.60414}, {0.25, 0.84133}, {0.5, 0.95859}, {0.75, 0.99282}, {1.0, 1.0}};
  // The 0→0 and 1→1 cases check that the curve is pinned at both ends.
  for (const auto& c : cases) EXPECT_NEAR(curve.valueForProgress(c.x), c.y, 2e-3) << "x = " << c.x;
}

TEST_F(AnimationFixture, ForwardRunsInFramesAndCompletesExactlyAtItsDuration) {
  auto animation = make(1000);
  std::vector<double> values;
  std::vector<qint64> frameTimes;
  std::vector<Status> statuses;
  auto frames = animation->onFrame([&](double v) {
    values.push_back(v);
    // Times are kept relative to the 5,000 ms start, so the last frame must land at exactly 1000.
    frameTimes.push_back(clock.nowMs() - 5'000);
  });
  auto status = animation->onStatus([&](Status s) { statuses.push_back(s); });

  animation->forward();
  EXPECT_EQ(animation->status(), Status::forward);
  EXPECT_TRUE(values.empty());  // the first frame comes one frame later
  clock.advance(Animation::kFrameMs);
  ASSERT_EQ(values.size(), 1u);
  // With the linear curve the first value is kFrameMs / 1000; 0.016 fixes a frame at 16 ms.
  EXPECT_NEAR(values[0], 0.016, 1e-9);

  // This makes 999 ms in total, one short of the duration, so the status is still forward. The
  // next 1 ms lands on 1000, which is 62.5 frames and not a frame boundary, so the last frame must
  // come at the end itself.
  clock.advance(999 - Animation::kFrameMs);
  EXPECT_EQ(animation->status(), Status::forward);
  clock.advance(1);
  EXPECT_EQ(frameTimes.back(), 1000);
  EXPECT_EQ(animation->value(), 1.0);
  EXPECT_EQ(statuses, (std::vector<Status>{Status::forward, Status::completed}));
  const std::size_t count = values.size();
  clock.advance(500);
  EXPECT_EQ(values.size(), count);  // no frame after the end
}

TEST_F(AnimationFixture, ValueIsTheProgressThroughTheCurve) {
  const QEasingCurve curve = Animation::cubic(0.075, 0.82, 0.165, 1.0);
  auto animation = make(1000, curve);
  animation->forward();
  clock.advance(496);  // a frame boundary (31 frames)
  EXPECT_NEAR(animation->progress(), 0.496, 1e-9);
  // value is the curve sampled at the current progress, not the progress itself.
  EXPECT_DOUBLE_EQ(animation->value(), curve.valueForProgress(0.496));
}

TEST_F(AnimationFixture, ReverseFromTheMiddleTakesItsShareOfTheDuration) {
  auto animation = make(1000);
  animation->forward();
  clock.advance(400);
  animation->reverse();
  EXPECT_EQ(animation->status(), Status::reverse);
  // After 400 ms forward, progress is 0.4. Going back takes 0.4 of 1000 ms, so the status is still
  // reverse at 399 ms and dismissed at 400 ms.
  clock.advance(399);
  EXPECT_EQ(animation->status(), Status::reverse);
  clock.advance(1);
  EXPECT_EQ(animation->status(), Status::dismissed);
  EXPECT_EQ(animation->progress(), 0.0);
}

TEST_F(AnimationFixture, ReverseFromTheCompletionListenerRunsBackOverTheNextDuration) {
  auto animation = make(1000);
  auto status = animation->onStatus([&](Status s) {
    if (s == Status::completed) animation->reverse();
  });
  animation->forward();
  clock.advance(1000);
  // reverse() is called inside the completion listener, so the animation never rests at completed.
  EXPECT_EQ(animation->status(), Status::reverse);
  clock.advance(496);  // 31 frames
  // Reverse began at exactly 1000 ms, so after 496 ms progress is 1 − 0.496 = 0.504.
  EXPECT_NEAR(animation->progress(), 0.504, 1e-9);
  clock.advance(504);
  EXPECT_EQ(animation->status(), Status::dismissed);
}

TEST_F(AnimationFixture, RepeatWrapsAroundUntilStopped) {
  auto animation = make(1200);
  animation->repeat();
  // 1504 ms is one full 1200 ms cycle wrapped plus 304 ms of the next, so progress is 304/1200 ≈
  // 0.2533.
  clock.advance(1200 + 304);  // 94 frames of 16 ms
  EXPECT_NEAR(animation->progress(), 304.0 / 1200.0, 1e-9);
  EXPECT_EQ(animation->status(), Status::forward);
  animation->stop();
  EXPECT_EQ(animation->status(), Status::stopped);
  const double at = animation->progress();
  clock.advance(1000);
  // A stopped animation keeps its progress, and no later frame moves it.
  EXPECT_EQ(animation->progress(), at);
}

TEST_F(AnimationFixture, StopResetAndZeroDurationNeedNoFrame) {
  auto animation = make(1000);
  animation->forward();
  clock.advance(100);
  animation->stop();
  EXPECT_EQ(animation->status(), Status::stopped);
  animation->reset();
  EXPECT_EQ(animation->status(), Status::dismissed);
  EXPECT_EQ(animation->progress(), 0.0);
  // Zero scheduled wakes shows that stop and reset left no frame pending on the clock.
  EXPECT_EQ(clock.scheduledWakes(), 0u);

  auto instant = make(0);
  instant->forward();
  // With zero duration, forward() completes at once without waiting for a frame.
  EXPECT_EQ(instant->status(), Status::completed);
  EXPECT_EQ(instant->value(), 1.0);
}

TEST_F(AnimationFixture, AListenerMayDestroyTheAnimation) {
  auto animation = make(1000);
  int frames = 0;
  auto frame = animation->onFrame([&](double) {
    ++frames;
    animation.reset();
  });
  animation->forward();
  clock.advance(1000);
  // The listener destroys the animation at its first frame; no later frame runs and no wake is
  // left on the clock.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(animation, nullptr);
  EXPECT_EQ(clock.scheduledWakes(), 0u);
}

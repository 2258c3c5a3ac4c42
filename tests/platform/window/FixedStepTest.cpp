// The window's clock: real time in, whole 1/60 s steps out, so a run plays the same at any
// refresh rate and a stall never turns into a jump.
#include <gtest/gtest.h>

#include "platform/window/FixedStep.h"

namespace facet::window {
namespace {

constexpr double kStep = 1.0 / 60.0;

// Steps run over `seconds` of real time delivered at `hz` drawn frames per second.
int StepsOver(double seconds, double hz, int maxSteps = 5) {
  FixedStepClock clock(kStep, maxSteps);
  int frames = static_cast<int>(seconds * hz + 0.5);
  int steps = 0;
  for (int i = 0; i < frames; ++i) steps += clock.Advance(1.0 / hz);
  return steps;
}

TEST(FixedStepClockTest, AnyRefreshRateGivesSixtyStepsPerSecond) {
  struct Case {
    double hz;
  };
  for (Case c : {Case{60}, Case{120}, Case{144}, Case{75}, Case{30}, Case{50}}) {
    SCOPED_TRACE(c.hz);
    // Ten seconds of play: off by at most the step still waiting in the accumulator.
    EXPECT_NEAR(StepsOver(10, c.hz), 600, 1);
  }
}

TEST(FixedStepClockTest, FramesBegunALittleLateOrEarlyStillRunOneStepEach) {
  // A page's frames at 60 Hz, each measured up to 1.5 ms off its refresh and made up by the next.
  FixedStepClock clock(kStep);
  const double offsets[] = {0.0, 1.5, -1.0, 0.2, 1.4, -1.5, 0.9, 0.0, -0.3, 1.5};
  double last = 0;
  int steps = 0;
  for (int frame = 1; frame <= 600; ++frame) {
    const double at = frame * kStep + offsets[frame % 10] / 1000;
    const int now = clock.Advance(at - last);
    last = at;
    EXPECT_EQ(now, 1) << "frame " << frame;
    steps += now;
    EXPECT_GE(clock.pending(), 0.0);
    EXPECT_LT(clock.pending(), kStep);
  }
  EXPECT_EQ(steps, 600);
}

TEST(FixedStepClockTest, FastFramesWaitForAWholeStep) {
  FixedStepClock clock(kStep);
  EXPECT_EQ(clock.Advance(kStep * 0.4), 0);
  EXPECT_EQ(clock.Advance(kStep * 0.4), 0);
  EXPECT_EQ(clock.Advance(kStep * 0.4), 1);  // 1.2 steps in: one runs, 0.2 waits
  EXPECT_NEAR(clock.pending(), kStep * 0.2, 1e-12);
}

TEST(FixedStepClockTest, AStallRunsAtMostTheCapAndDropsTheRest) {
  FixedStepClock clock(kStep, /*maxSteps=*/5);
  EXPECT_EQ(clock.Advance(2.0), 5);  // two seconds frozen: five steps, not 120
  EXPECT_LT(clock.pending(), kStep);
  // The backlog is gone: the next normal frame runs one step, not the remaining 115.
  EXPECT_EQ(clock.Advance(kStep), 1);
}

TEST(FixedStepClockTest, SlowFramesCatchUpBelowTheCap) {
  FixedStepClock clock(kStep, /*maxSteps=*/5);
  EXPECT_EQ(clock.Advance(3 * kStep + kStep * 0.5), 3);  // a 20 Hz frame makes up its three steps
  EXPECT_EQ(clock.Advance(kStep * 0.6), 1);              // and the half step it kept still counts
}

TEST(FixedStepClockTest, ATimeThatGoesBackwardsAddsNothing) {
  FixedStepClock clock(kStep);
  EXPECT_EQ(clock.Advance(-1.0), 0);
  EXPECT_EQ(clock.Advance(kStep), 1);
}

}  // namespace
}  // namespace facet::window

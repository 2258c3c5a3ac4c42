// When the page gives up the world's detail: steady late frames, or a GPU whose own time for the
// frames stays past its budget, take the samples away quickly and for good; late frames that go
// on, in runs or one at a time, take the world's size down a step at a time, each step after a
// fresh run of them; hitches, hidden pages, the first frames and the start-up's own slices never
// do.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "platform/window/DetailWatch.h"

namespace facet::window {
namespace {

// `count` intervals of `ms`, after frames whose work took `slicedMs` with a slice of the start-up
// in it (0: none).
struct Stretch {
  int count;
  double ms;
  double slicedMs = 0;
};

std::vector<Stretch> Repeat(int times, std::initializer_list<Stretch> pattern) {
  std::vector<Stretch> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pattern);
  return out;
}

// The intervals (1 for the first) at which the watch took a step down, from step `first`.
std::vector<int> StepsAt(const std::vector<Stretch>& stretches, int first = 0) {
  DetailWatch watch(first);
  std::vector<int> at;
  int n = 0;
  for (const Stretch& r : stretches) {
    for (int i = 0; i < r.count; ++i) {
      ++n;
      if (watch.Observe(r.ms, r.slicedMs)) at.push_back(n);
    }
  }
  EXPECT_EQ(watch.step(), first + static_cast<int>(at.size()));
  return at;
}

TEST(DetailWatchTest, GivesDetailUpOnlyWhenLateFramesAreSteady) {
  constexpr double kOnTime = 1000.0 / 60, kMissed = 2000.0 / 60;
  struct Case {
    std::string name;
    std::vector<Stretch> stretches;
    std::vector<int> stepsAt;
    int first = 0;
  };
  const Case cases[] = {
      {"60 Hz all along", {{2000, kOnTime}}, {}},
      {"120 Hz with a refresh missed each frame", {{2000, 2 * 1000.0 / 120}}, {}},
      // Three warm-up intervals, then the tenth late one; the same again after each step.
      {"every frame late: the samples go within ten frames, then the size twice",
       {{100, kMissed}},
       {13, 26, 39}},
      {"late from the start at 10 frames a second", {{100, 100}}, {13, 26, 39}},
      {"fine for a minute, then an arena it cannot draw", {{3600, kOnTime}, {100, 50}}, {3610, 3623, 3636}},
      {"a hitch a second never adds up", Repeat(100, {{59, kOnTime}, {1, kMissed}}), {}},
      // Late frames one at a time: the fifth in four seconds takes the step.
      {"one frame in forty late is a judder that goes on",
       Repeat(100, {{39, kOnTime}, {1, kMissed}}),
       {200, 400, 600}},
      {"every sixth frame late", Repeat(400, {{5, kOnTime}, {1, kMissed}}), {30, 60, 90}},
      {"a third of the frames late", Repeat(400, {{2, kOnTime}, {1, kMissed}}), {18, 36, 54}},
      {"nine late in a row (a level coming in), then fine", Repeat(20, {{9, kMissed}, {200, kOnTime}}), {}},
      {"ten late in a row", {{3, kOnTime}, {10, 45}, {100, kOnTime}}, {13}},
      {"just under the line is on time", {{500, 24.9}}, {}},
      // The late frames that decided a step say nothing of the step: the next needs its own run.
      {"a step that brings the pace back is the last", {{13, kMissed}, {2000, kOnTime}}, {13}},
      {"nine more late after a step are not a run", {{13, kMissed}, {12, kMissed}, {500, kOnTime}}, {13}},
      {"late again a while after a step", {{13, kMissed}, {600, kOnTime}, {10, kMissed}}, {13, 623}},
      // A GPU without samples of its own has only the size to give.
      {"no samples to give", {{100, kMissed}}, {13, 26}, 1},
      // A hidden page comes back after seconds; a paused one draws nothing new for a while.
      {"hidden and paused pages are left out", Repeat(50, {{20, kOnTime}, {1, 5000}, {1, 260}}), {}},
      {"the first frames' first-use costs are left out", {{3, 200}, {9, kMissed}, {500, kOnTime}}, {}},
      // The start-up's slice may cost a busy frame one refresh on its own, never two; a frame
      // with room to spare was late for the device's sake.
      {"start-up slices in busy frames on a device that keeps up", {{300, kMissed, 14}, {2000, kOnTime}}, {}},
      {"start-up slices in busy frames on a device that cannot", {{300, 50, 14}}, {13, 26, 39}},
      {"late again once the start-up is done", {{60, kMissed, 14}, {100, kMissed}}, {70, 83, 96}},
      {"late with room to spare in the start-up", {{100, kMissed, 7}}, {13, 26, 39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StepsAt(c.stretches, c.first), c.stepsAt);
  }
}

// The frames (1 for the first) at which the watch took a step down, told only the GPU's time of
// each frame, `lag` frames after the frame was drawn, as a timer query tells it.
std::vector<int> GpuStepsAt(const std::vector<Stretch>& stretches, int lag = 2) {
  DetailWatch watch;
  std::vector<int> at, drawnAt;
  std::vector<double> times;
  int n = 0;
  for (const Stretch& r : stretches) {
    for (int i = 0; i < r.count; ++i) {
      ++n;
      drawnAt.push_back(watch.step());
      times.push_back(r.ms);
      const int told = n - 1 - lag;
      if (told >= 0 &&
          watch.ObserveGpu(times[static_cast<std::size_t>(told)], drawnAt[static_cast<std::size_t>(told)]))
        at.push_back(n);
    }
  }
  return at;
}

TEST(DetailWatchTest, AGpuThatCannotKeepThePaceGivesDetailUpFromItsOwnTimes) {
  struct Case {
    std::string name;
    std::vector<Stretch> stretches;
    std::vector<int> stepsAt;
  };
  const Case cases[] = {
      {"a GPU with room to spare", {{2000, 9}}, {}},
      {"just inside the budget", {{2000, DetailWatch::kGpuBusyMs}}, {}},
      // Told two frames late: three timed frames of warm-up, then twelve busy ones; after each
      // step the frames drawn before it say nothing, and the next needs its own.
      {"every frame over: a step each time the new detail is timed busy as well", {{200, 20}}, {17, 34, 51}},
      {"busy until the samples go, then with room", {{17, 20}, {2000, 11}}, {17}},
      {"busy one frame in two never adds up", Repeat(500, {{1, 20}, {1, 10}}), {}},
      {"busy in runs of ten", Repeat(100, {{10, 20}, {10, 10}}), {}},
      {"first-use compiles are left out", Repeat(100, {{1, 400}, {1, 10}}), {}},
      {"a clock that goes wrong says nothing",
       Repeat(100, {{1, -3}, {1, std::numeric_limits<double>::quiet_NaN()}}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GpuStepsAt(c.stretches), c.stepsAt);
  }
}

TEST(DetailWatchTest, EitherSignalTakesAStepAndBothStartOverAfterIt) {
  DetailWatch watch;
  constexpr double kMissed = 2000.0 / 60;
  // Eleven busy frames timed, then a step decided by the intervals: the GPU's run starts over.
  for (int i = 0; i < DetailWatch::kWarmUp + DetailWatch::kGpuBusyNeeded - 1; ++i) {
    EXPECT_FALSE(watch.ObserveGpu(20, 0));
  }
  int frames = 0;
  while (!watch.Observe(kMissed)) ASSERT_LT(++frames, 100);
  EXPECT_EQ(watch.step(), 1);
  EXPECT_FALSE(watch.ObserveGpu(20, 0));  // drawn with the samples: no longer the detail in force
  for (int i = 0; i < DetailWatch::kWarmUp + DetailWatch::kGpuBusyNeeded - 1; ++i) {
    EXPECT_FALSE(watch.ObserveGpu(20, 1));
  }
  EXPECT_TRUE(watch.ObserveGpu(20, 1));
  EXPECT_EQ(watch.step(), 2);
  // The GPU's step starts the intervals over too: the late ones before it are gone.
  for (int i = 0; i < DetailWatch::kWarmUp + DetailWatch::kLateNeeded - 1; ++i)
    EXPECT_FALSE(watch.Observe(45));
  EXPECT_TRUE(watch.Observe(45));
  EXPECT_EQ(watch.step(), DetailWatch::kLowest);
  EXPECT_FALSE(watch.ObserveGpu(100, DetailWatch::kLowest));
}

TEST(DetailWatchTest, DetailGoneStaysGoneAndTheLeastIsTheLast) {
  DetailWatch watch;
  EXPECT_EQ(watch.detail().samples, 4);
  EXPECT_EQ(watch.detail().scale, 1.0f);
  int steps = 0;
  for (int i = 0; i < 1000; ++i) steps += watch.Observe(40) ? 1 : 0;
  for (int i = 0; i < 5000; ++i) steps += watch.Observe(1000.0 / 60) ? 1 : 0;
  EXPECT_EQ(steps, DetailWatch::kLowest);
  EXPECT_EQ(watch.step(), DetailWatch::kLowest);
  EXPECT_EQ(watch.detail().samples, 0);
  EXPECT_GE(watch.detail().scale, 0.6f);
  EXPECT_LT(watch.detail().scale, 0.7f);
}

TEST(DetailWatchTest, AClockThatGoesWrongSaysNothing) {
  DetailWatch watch;
  for (double ms :
       {-5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(watch.Observe(ms));
  }
  EXPECT_EQ(watch.late(), 0);
  EXPECT_EQ(watch.step(), 0);
}

}  // namespace
}  // namespace facet::window

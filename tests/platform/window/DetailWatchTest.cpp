// When the page gives up the world's detail: steady late frames take the samples away quickly
// and for good, and late frames that go on, in runs or one at a time, take the world's size down a
// step at a time, each step after a fresh run of them; hitches, hidden pages, the first frames and
// the start-up's own slices never do.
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

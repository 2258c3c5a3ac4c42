// When the page gives up the world's antialiasing: steady late frames take the samples away
// quickly and for good; hitches, hidden pages, the first frames and the start-up's own slices
// never do.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "platform/window/SmoothEdgesWatch.h"

namespace facet::window {
namespace {

struct Stretch {  // `count` intervals of `ms`, the start-up working in them or not
  int count;
  double ms;
  bool startUp = false;
};

std::vector<Stretch> Repeat(int times, std::initializer_list<Stretch> pattern) {
  std::vector<Stretch> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pattern);
  return out;
}

// The interval (1 for the first) at which the watch gave the samples up, 0 for never; a second
// "give up" fails the test.
int DropsAt(const std::vector<Stretch>& stretches) {
  SmoothEdgesWatch watch;
  int at = 0, n = 0;
  for (const Stretch& r : stretches) {
    for (int i = 0; i < r.count; ++i) {
      ++n;
      if (!watch.Observe(r.ms, r.startUp)) continue;
      EXPECT_EQ(at, 0) << "gave the samples up twice, again at interval " << n;
      at = n;
    }
  }
  EXPECT_EQ(watch.dropped(), at != 0);
  return at;
}

TEST(SmoothEdgesWatchTest, GivesTheSamplesUpOnlyWhenLateFramesAreSteady) {
  constexpr double kOnTime = 1000.0 / 60, kMissed = 2000.0 / 60;
  struct Case {
    std::string name;
    std::vector<Stretch> stretches;
    int dropsAt;
  };
  const Case cases[] = {
      {"60 Hz all along", {{2000, kOnTime}}, 0},
      {"120 Hz with a refresh missed each frame", {{2000, 2 * 1000.0 / 120}}, 0},
      // Three warm-up intervals, then the tenth late one.
      {"every frame late: gone within ten frames", {{100, kMissed}}, 13},
      {"late from the start at 10 frames a second", {{100, 100}}, 13},
      {"fine for a minute, then an arena it cannot draw", {{3600, kOnTime}, {100, 50}}, 3610},
      {"a hitch every sixth frame never adds up", Repeat(400, {{5, kOnTime}, {1, kMissed}}), 0},
      {"a third of the frames late is steady stutter", Repeat(400, {{2, kOnTime}, {1, kMissed}}), 3 + 30},
      {"nine late in a row (a level coming in), then fine", Repeat(20, {{9, kMissed}, {200, kOnTime}}), 0},
      {"ten late in a row", {{3, kOnTime}, {10, 45}, {100, kOnTime}}, 13},
      {"just under the line is on time", {{500, 24.9}}, 0},
      // A hidden page comes back after seconds; a paused one draws nothing new for a while.
      {"hidden and paused pages are left out", Repeat(50, {{20, kOnTime}, {1, 5000}, {1, 260}}), 0},
      {"the first frames' first-use costs are left out", {{3, 200}, {9, kMissed}, {500, kOnTime}}, 0},
      // The start-up's slice may cost a frame one refresh on its own, never two.
      {"start-up slices on a device that keeps up", {{300, kMissed, true}, {2000, kOnTime}}, 0},
      {"start-up slices on a device that cannot", {{300, 50, true}}, 13},
      {"late again once the start-up is done", {{60, kMissed, true}, {100, kMissed}}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DropsAt(c.stretches), c.dropsAt);
  }
}

TEST(SmoothEdgesWatchTest, OnceGoneTheSamplesStayGone) {
  SmoothEdgesWatch watch;
  int gave = 0;
  for (int i = 0; i < 40; ++i) gave += watch.Observe(40) ? 1 : 0;
  for (int i = 0; i < 5000; ++i) gave += watch.Observe(1000.0 / 60) ? 1 : 0;
  EXPECT_EQ(gave, 1);
  EXPECT_TRUE(watch.dropped());
}

TEST(SmoothEdgesWatchTest, AClockThatGoesWrongSaysNothing) {
  SmoothEdgesWatch watch;
  for (double ms :
       {-5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(watch.Observe(ms));
  }
  EXPECT_EQ(watch.late(), 0);
  EXPECT_FALSE(watch.dropped());
}

}  // namespace
}  // namespace facet::window

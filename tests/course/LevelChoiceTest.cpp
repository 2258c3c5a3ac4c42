// The level choice over whole play-throughs: the order once from its start, then random middle
// positions that never repeat back to back; and orders too short for that draw.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "course/LevelChoice.h"
#include "level/Keys.h"
#include "platform/services/PrefsStore.h"
#include "platform/services/Random.h"

namespace facet::level {
namespace {

// The positions played in `levels` levels from fresh progress: the first is the saved one.
std::vector<int> PlayThrough(int funnelCount, int levels, std::uint64_t seed = 7) {
  MemoryPrefs prefs;
  Random random(seed);
  std::vector<int> played{keys::LevelPref.Get(prefs)};
  for (int i = 1; i < levels; ++i) played.push_back(ChooseNextPosition(prefs, random, funnelCount));
  return played;
}

TEST(LevelChoiceTest, PlaysTheOrderOnceThenDrawsMiddlePositionsNeverTwiceInARow) {
  for (int n : {5, 6, 20}) {
    SCOPED_TRACE(n);
    std::vector<int> played = PlayThrough(n, n + 400);
    for (int p = 0; p < n; ++p) EXPECT_EQ(played[static_cast<std::size_t>(p)], p);

    std::set<int> drawn;
    for (std::size_t i = static_cast<std::size_t>(n); i < played.size(); ++i) {
      int p = played[i];
      EXPECT_GE(p, 2) << "at level " << i;  // 0, 1 and N-1 never come at random
      EXPECT_LE(p, n - 2) << "at level " << i;
      EXPECT_NE(p, played[i - 1]) << "at level " << i;
      drawn.insert(p);
    }
    EXPECT_EQ(drawn.size(), static_cast<std::size_t>(n - 3));  // every middle position comes up
  }
}

TEST(LevelChoiceTest, FiveEntriesAlternateBetweenTwoAndThree) {
  std::vector<int> played = PlayThrough(5, 40);
  for (std::size_t i = 6; i < played.size(); ++i) {
    EXPECT_TRUE(played[i] == 2 || played[i] == 3) << played[i];
    EXPECT_EQ(played[i], 5 - played[i - 1]);
  }
}

TEST(LevelChoiceTest, KeepsItsStateInTheProgressKeys) {
  MemoryPrefs prefs;
  Random random(3);
  keys::LevelPref.Set(prefs, 3);
  EXPECT_EQ(ChooseNextPosition(prefs, random, 5), 4);
  EXPECT_EQ(keys::LevelPref.Get(prefs), 4);
  EXPECT_EQ(keys::LevelsFinished.Get(prefs), 0);

  int drawn = ChooseNextPosition(prefs, random, 5);  // after the last position
  EXPECT_EQ(keys::LevelsFinished.Get(prefs), 1);
  EXPECT_EQ(keys::OldRandomLevel.Get(prefs), drawn);
  EXPECT_EQ(keys::LevelPref.Get(prefs), drawn);
}

// Orders shorter than the draw needs, and saved positions past a shortened order: every choice
// is a position of the order, and none runs out of candidates.
TEST(LevelChoiceTest, ShortOrdersAndStalePositionsStayInsideTheOrder) {
  struct Case {
    int funnelCount;
    std::vector<int> after;  // the positions after the first pass, in turn
  };
  const Case cases[] = {
      {4, {2, 1, 2, 1, 2}},  // one candidate each time: they alternate
      {3, {1, 1, 1}},        // one middle position only
      {2, {1, 1, 1}},        // no middle: the last position
      {1, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.funnelCount);
    std::vector<int> played = PlayThrough(c.funnelCount, c.funnelCount + static_cast<int>(c.after.size()));
    std::vector<int> tail(played.begin() + c.funnelCount, played.end());
    EXPECT_EQ(tail, c.after);
  }
  EXPECT_EQ(PlayThrough(0, 3), (std::vector<int>{0, 0, 0}));

  struct Stale {
    int levelPref, levelsFinished, oldRandom;
  };
  for (Stale s : {Stale{30, 0, 0}, Stale{-4, 0, 0}, Stale{30, 1, 17}, Stale{2, 1, -3}}) {
    SCOPED_TRACE(s.levelPref);
    MemoryPrefs prefs;
    Random random(11);
    keys::LevelPref.Set(prefs, s.levelPref);
    keys::LevelsFinished.Set(prefs, s.levelsFinished);
    keys::OldRandomLevel.Set(prefs, s.oldRandom);
    for (int i = 0; i < 10; ++i) {
      int p = ChooseNextPosition(prefs, random, 6);
      EXPECT_GE(p, 2);
      EXPECT_LE(p, 4);
    }
  }
}

}  // namespace
}  // namespace facet::level

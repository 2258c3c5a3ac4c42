#include "course/LevelChoice.h"

#include <algorithm>
#include <vector>

#include "level/Keys.h"
#include "platform/Log.h"
#include "platform/services/Random.h"

namespace facet::level {
namespace {

// Funnel positions 1 .. N-2, ascending.
std::vector<int> MiddlePositions(int funnelCount) {
  std::vector<int> candidates;
  for (int p = 1; p <= funnelCount - 2; ++p) candidates.push_back(p);
  return candidates;
}

// Draws from index 1 on: the first remaining candidate is never drawn. What an order of fewer
// than 5 entries leaves too few candidates for is decided here, never by indexing past the list.
int Draw(const std::vector<int>& candidates, const std::vector<int>& middle, int old, int funnelCount,
         Random& random) {
  if (candidates.size() >= 2) {
    int index = random.Range(1, static_cast<int>(candidates.size()));
    return candidates[static_cast<std::size_t>(index)];
  }
  log::Warn("level order of {} entries is too short for the random draw", funnelCount);
  if (candidates.size() == 1) return candidates.front();
  if (std::find(middle.begin(), middle.end(), old) != middle.end()) return old;
  return std::max(funnelCount - 1, 0);
}

}  // namespace

int ChooseNextPosition(PrefsStore& prefs, Random& random, int funnelCount) {
  const std::vector<int> middle = MiddlePositions(funnelCount);
  int next = 0;
  if (keys::LevelsFinished.Get(prefs) != 0) {
    int old = keys::OldRandomLevel.Get(prefs);
    std::vector<int> candidates = middle;
    std::erase(candidates, old);
    next = Draw(candidates, middle, old, funnelCount, random);
    keys::OldRandomLevel.Set(prefs, next);
  } else {
    int p = keys::LevelPref.Get(prefs);
    if (p >= 0 && p < funnelCount - 1) {
      next = p + 1;
    } else {
      // The last position has just been played (or the saved one lies past a shortened order).
      keys::LevelsFinished.Set(prefs, 1);
      next = Draw(middle, middle, -1, funnelCount, random);
      keys::OldRandomLevel.Set(prefs, next);
    }
  }
  keys::LevelPref.Set(prefs, next);
  return next;
}

}  // namespace facet::level

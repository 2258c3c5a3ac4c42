// The journey check of `facet sim --levels N --check`: what a player must be able to trust over a
// whole session, checked after every frame and at every level's end. The first breach is kept as
// one line naming the invariant, the level and the frame; the sim then stops and exits 1.
//
// The invariants, by name:
//   coin-balance    "Coin" changes only by a payout (up by what the payout credited) or by a
//                   purchase (down by the price of the upgrade bought that frame): it never falls
//                   otherwise, and it always equals the start plus the payouts minus the purchases.
//   payout-once     a won level credits its payout once, the course money times 1 or the arrow's
//                   multiplier; a failed level credits nothing.
//   level-advance   "Level" rises by exactly one when a level is left, won or failed, and never
//                   moves while a level is still being played.
//   drum-models     once the stack has settled, the drum shows exactly as many diamond models as
//                   the stack counts.
//   grant-looks     every grant (diamond shape, roller, hand) changes what the vehicle shows: the
//                   granted part looks different on the next level than on the one before.
//   gain-labels     no gain label is taken again while it still shows.
//   way-forward     no end screen is left without a button that leads on, and every level's start
//                   and end screens lead on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handle.h"

namespace facet {
class GameManager;
class GameObject;
class World;
}  // namespace facet

namespace facet::app {

struct LevelResult;

inline constexpr std::string_view kInvariants[] = {"coin-balance", "payout-once", "level-advance",
                                                   "drum-models",  "grant-looks", "gain-labels",
                                                   "way-forward"};

class JourneyCheck {
 public:
  // `without`: invariants left out (names from kInvariants).
  explicit JourneyCheck(std::set<std::string, std::less<>> without = {});

  // The level scene's first frame has run.
  void BeginLevel(World& world);
  // After every frame.
  void AfterFrame(World& world);
  // The level's scene was left; `r` is its line, with what it credited.
  void EndLevel(World& world, const LevelResult& r);
  // The level's end screen never led on.
  void Stuck(World& world, std::string_view screen);

  const std::optional<std::string>& breach() const { return breach_; }

 private:
  bool On(std::string_view invariant) const;
  void Breach(std::string_view invariant, const std::string& what);
  void CheckCoins(World& world);
  void CheckLevelNumber(World& world);
  void CheckDrum(World& world);
  void CheckGainLabels(World& world);
  void CheckWayForward(World& world);
  void CheckLooks(World& world);

  std::set<std::string, std::less<>> without_;
  std::optional<std::string> breach_;
  std::uint64_t frame_ = 0;
  int level_ = 0;  // "Level" when this level scene was built
  // Coins.
  bool coinsKnown_ = false;
  long long startCoin_ = 0;
  long long expectedCoin_ = 0;              // "Coin" after the last frame
  long long coinPaid_ = 0, coinSpent_ = 0;  // the session's payouts and purchases
  Ref<GameManager> flow_;
  int flowPaid_ = 0;  // what this level's flow had credited by the last frame, and how often
  int flowCredits_ = 0;
  int payoutCredits_ = 0;  // credits in this level
  int gained_ = 0;         // the course money and the arrow's multiplier when the payout credited
  int multiplier_ = 1;
  std::vector<std::pair<int, int>> upgrades_;  // level and price of each upgrade, last frame
  // The stack.
  int lastCount_ = -1;
  std::uint64_t countSince_ = 0;
  // Looks at the start of the previous level, and the grant counters then.
  struct Looks {
    std::string diamond, roller, hand;
    int diamondNum = -1, rollerNum = -1, handNum = -1;
  };
  std::optional<Looks> lastLooks_;
  bool looksPending_ = false;  // taken after the level scene's first frame
  // Gain labels, by object: were they showing last frame, and what they showed.
  struct Label {
    bool showing = false;
    float scale = 0, alpha = 0;
    std::string text;
  };
  std::map<const GameObject*, Label> labels_;
  // The end screen without a way on, since this frame.
  std::uint64_t noWaySince_ = 0;
};

}  // namespace facet::app

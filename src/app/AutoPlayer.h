// The autoplayer steers toward the most useful gate of the next row ahead: the biggest count,
// power about half a diamond per point, a lock it cannot open in time or a gate that gives
// nothing worth nothing.
// Past the last gate it heads for the middle of the road. A skill makes it worse on purpose: it
// reacts late, its aim wanders, and it takes a gate at random now and then. Its own random source
// (seeded) decides that, so the game's draws stay the game's and a seed replays the same player.
//
// It answers the offers by its policy and gives up every so many levels when told to. Every tap
// and drag goes through an InputFeed, so a listener can record the run for a replay.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sim.h"
#include "level/Tuning.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/services/Random.h"
#include "platform/window/InputFeed.h"

namespace facet {
class GameManager;
class GameObject;
class SingleDoorScript;
class World;
}  // namespace facet

namespace facet::app {

struct AutoPlayerOptions {
  bool steer = true;
  Skill skill = kGood;
  AdMode ads = AdMode::Finished;
  MultiplierMode multiplier = MultiplierMode::Never;
  bool upgrades = false;
  OfferPolicy offers = OfferPolicy::Ignore;
  int failEvery = 0;
  std::uint64_t seed = 1;  // of the skill's mistakes and the random offer answers
};

// The finger of the sim: taps buttons and drags the vehicle, through the world's input queue.
class AutoPlayer : public Finger {
 public:
  explicit AutoPlayer(bool steer) : AutoPlayer(AutoPlayerOptions{.steer = steer}) {}
  explicit AutoPlayer(const AutoPlayerOptions& options);

  void BeforeFrame(World& world) override;
  void NewLevel() override;
  // Hears every sample the autoplayer queues (a replay recorder).
  void SetListener(window::InputFeed::Listener listener) { listener_ = std::move(listener); }

  // The x the vehicle is steered to now (for tests).
  float targetX() const { return targetX_; }

 private:
  bool TapObject(window::InputFeed& feed, const char* name, bool searchWorld = false);
  bool TapAdClose(window::InputFeed& feed);
  bool BuyUpgrades(window::InputFeed& feed);
  bool LeaveWinScreen(window::InputFeed& feed, GameManager& gm);
  bool TapButton(window::InputFeed& feed, GameObject* button);
  bool AnswerOffers(window::InputFeed& feed, GameManager& gm);
  bool Takes(const char* offer);
  bool GiveUp(window::InputFeed& feed);
  void Steer(window::InputFeed& feed);
  float ChooseTarget(World& world, Vec3 vehicle);
  // The aim moved beside an obstacle that lies across it ahead.
  float AvoidObstacles(float x, Vec3 vehicle, Vec2 clamp) const;
  void LiftFinger(window::InputFeed& feed);

  AutoPlayerOptions options_;
  window::InputFeed::Listener listener_;
  Random random_;
  bool fingerDown_ = false;  // a drag is held
  bool tapPending_ = false;  // a tap went down last frame; it goes up now
  Vec2 tapAt_;
  Vec2 finger_;  // viewport units
  float targetX_ = 0;
  bool gatesListed_ = false;
  std::vector<Ref<SingleDoorScript>> gates_;
  std::vector<float> arenaZ_;  // where the level's mini-game arenas begin
  struct Block {
    float x0, x1, z0, z1;  // an obstacle's span on the road
  };
  std::vector<Block> obstacles_;
  // Skill.
  std::deque<float> aims_;  // the aims of the last frames, oldest first
  float wander_ = 0;        // the aim's current error
  std::uint64_t wanderFrame_ = 0;
  float decidedRowZ_ = -1e30f;  // the row whose gate was picked at random or not
  bool pickBest_ = true;
  int pickIndex_ = 0;
  // Screens.
  std::uint64_t frame_ = 0;
  std::uint64_t adSeenFrame_ = 0;   // an advertisement showed on this frame
  std::uint64_t holdUntil_ = 0;     // no taps on the win screen before this frame
  std::uint64_t winSeenFrame_ = 0;  // the win screen was first seen on this frame
  bool multiplierTapped_ = false;
  int upgradePresses_ = 0;
  std::optional<PriceList> prices_;
  // Offers: each is answered once a level (1 asked, 2 closed); random answers are drawn once.
  Random offerRandom_;
  std::map<std::string, int, std::less<>> answered_;
  std::map<std::string, bool, std::less<>> takes_;
  // Giving up on purpose.
  long long levelsBegun_ = 0;
  bool quitThisLevel_ = false;
  std::uint64_t runStartFrame_ = 0;
};

}  // namespace facet::app

// Playing levels headless: `facet sim --levels N [--autoplay]`, and the balance report.
//
// The sim plays as a player would, with the pointer only: it taps the start screen, steers by
// dragging (with --autoplay; without it the vehicle runs straight), and on the win screen taps
// continue, which advances through the level choice and reloads the level scene; on the fail
// screen it taps retry. A level that runs longer than its frame budget is given up (the flow's
// FailGame) and counts as failed. One JSON object per level goes to `out`, and every level, the
// last one too, is left by its end screen, so saved progress goes on from where the sim stopped.
//
// The autoplayer steers toward the most useful gate of the next row ahead: the biggest count,
// power about half a diamond per point, a lock it cannot open in time or a gate that gives
// nothing worth nothing.
// Past the last gate it heads for the middle of the road. A skill makes it worse on purpose: it
// reacts late, its aim wanders, and it takes a gate at random now and then. Its own random source
// (seeded) decides that, so the game's draws stay the game's and a seed replays the same player.
//
// The journey check: with an offer policy it answers every offer the way it says, with failEvery
// it gives up every so many levels through the heads-up "Quit", and with check a JourneyCheck
// watches the session. A level's line is written once the level was left, with what it credited
// and the balance after it.
//
// Every tap and drag goes through an InputFeed, so a listener can record the run for a replay.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "level/Tuning.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/services/Random.h"
#include "platform/window/InputFeed.h"

namespace facet {
class AdService;
class GameManager;
class GameObject;
class SingleDoorScript;
class World;
}  // namespace facet

namespace facet::app {

// What the advertisement service does when the game shows one.
enum class AdMode {
  Finished,     // it fills, counts down and closes itself: the reward is earned
  Skipped,      // it fills, and the autoplayer taps its close button before the countdown ends
  Failed,       // it never fills
  Unavailable,  // the service has none to offer
};
// What the autoplayer does on the win screen.
enum class MultiplierMode {
  Never,   // the plain continue
  Always,  // the multiplied continue (a rewarded advertisement); the plain one if that fails
};

// How the autoplayer answers the offers: the start screen's pop-ups and side buttons, and the
// hand offer on the end screens.
enum class OfferPolicy {
  Ignore,   // it leaves them be: starts the run past them and continues past the hand offer
  Take,     // it asks for every one (watches the advertisement); an offer still open after that is closed
  Decline,  // it closes every pop-up ("No thanks" where there is one) and presses no side button
  Random,   // each offer once a level, taken or declined at random (from the autoplayer's seed)
};

std::string_view Name(AdMode mode);
std::string_view Name(MultiplierMode mode);
std::string_view Name(OfferPolicy policy);
std::optional<AdMode> ParseAdMode(std::string_view name);
std::optional<MultiplierMode> ParseMultiplierMode(std::string_view name);
std::optional<OfferPolicy> ParseOfferPolicy(std::string_view name);

// Sets the service up for the mode: availability, fill and whether it closes by itself.
void ApplyAdMode(AdService& ads, AdMode mode);

// How well the autoplayer plays.
struct Skill {
  std::string_view name = "good";
  float reactionSeconds = 0;  // steering acts on the aim taken this long ago
  float steeringNoise = 0;    // world units: the aim wanders up to this far either side
  float gateChoice = 1;       // chance of picking the best gate of a row; else one at random
};
inline constexpr Skill kCareless{"careless", 0.5f, 0.9f, 0.25f};
inline constexpr Skill kAverage{"average", 0.25f, 0.4f, 0.7f};
inline constexpr Skill kGood{"good", 0, 0, 1};
inline constexpr Skill kSkills[] = {kCareless, kAverage, kGood};
std::optional<Skill> ParseSkill(std::string_view name);

// What one level came to.
struct LevelResult {
  int level = 0;
  int position = 0;
  std::string file;    // the level file built, as the level builder names it
  std::string result;  // "won" or "failed"
  long long frames = 0;
  int diamonds = 0;
  int coins = 0;     // what the level credited to "Coin" (0 for a failed level)
  int balance = -1;  // "Coin" once the level was left; -1 when not known
  int prints = 0;
  int score = -1;                       // the barrel place reached; -1 when the level has no barrel line
  int gatesOpened = 0;                  // locked gates whose lock was drained
  double seconds = 0;                   // game time from the start tap to the finish (or the give-up)
  bool hasArena = false;                // the level holds a mini-game arena: the two below are printed
  int machineLevel = 0;                 // the weapon machine's level on entering the arena
  int minigameDiamonds = 0;             // diamonds won in the arena
  std::vector<std::string> offers;      // the offer screens and buttons shown before the finish
  std::map<std::string, int> fixtures;  // what the course spawned, by its volumes' tags
};

std::string ToJsonLine(const LevelResult& r);

struct SimOptions {
  long long levels = 1;
  long long framesPerLevel = 60LL * 240;  // four minutes of game time
  bool autoplay = false;
  AdMode ads = AdMode::Finished;
  MultiplierMode multiplier = MultiplierMode::Never;
  bool upgrades = false;  // buy upgrades on the start screen while the coins suffice
  Skill skill = kGood;
  bool stats = false;  // memory and time figures to `err` at the end
  OfferPolicy offers = OfferPolicy::Ignore;
  int failEvery = 0;   // give up every failEvery-th level through the heads-up "Quit"; 0 never
  bool check = false;  // the journey check (JourneyCheck.h): the first breach ends the run with 1
  std::set<std::string, std::less<>> checkWithout;  // invariants the check leaves out
  // Told of every level as it ends, after its line was written.
  std::function<void(const LevelResult&)> onLevel;
};

// Whatever moves the pointer in a sim: the autoplayer, or a recorded run.
class Finger {
 public:
  virtual ~Finger() = default;
  // Queues this frame's input; called before each World::Step.
  virtual void BeforeFrame(World& world) = 0;
  // A new level scene was loaded.
  virtual void NewLevel() {}
};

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

// Plays opts.levels levels of the loaded level scene; returns the exit code (kExitUsage when the
// loaded scene is not a level scene with its run objects).
int PlayLevels(World& world, const SimOptions& opts, std::ostream& out, std::ostream& err);
// The same with another finger (a replay, a skilled autoplayer kept across calls).
int PlayLevels(World& world, const SimOptions& opts, Finger& finger, std::ostream& out, std::ostream& err);

// Follows a level from its scene's first frame to its end screen, for the level's line.
class LevelWatch {
 public:
  // Before the level scene's first frame; false when the scene is not a level scene.
  bool Begin(World& world);
  // After each frame; true once the level has ended and its end screen shows.
  bool AfterFrame(World& world);
  // The level never started and was given up after `frames` frames.
  void GiveUp(long long frames);
  // The level scene this watch follows is still the loaded one.
  bool Alive() const;
  const LevelResult& result() const { return r_; }

 private:
  struct Gate {
    Ref<SingleDoorScript> door;
    bool seenLocked = false;
    bool counted = false;
  };
  Ref<GameManager> level_;
  LevelResult r_;
  long long frames_ = 0;
  bool wasStarted_ = false;
  double startTime_ = 0;
  std::vector<Gate> gates_;
  std::vector<std::pair<const char*, Ref<GameObject>>> offers_;  // not seen yet
};

// Resident memory now and at its peak so far, in KiB; 0 where the system does not tell.
long CurrentRssKib();
long PeakRssKib();

// The balance report: the level order's first pass and `extraLevels` more, played by the
// autoplayer at each skill from fresh progress; an aligned table to `out`.
struct ReportOptions {
  std::uint64_t seed = 1;
  std::string config;  // remote-config document text, empty for none
  int extraLevels = 30;
  long long framesPerLevel = 60LL * 240;
  AdMode ads = AdMode::Finished;
  MultiplierMode multiplier = MultiplierMode::Never;
  bool upgrades = false;
};
int BalanceReport(const ReportOptions& opts, std::ostream& out, std::ostream& err);

}  // namespace facet::app

// Playing levels headless: `facet sim --levels N [--autoplay]`. The autoplayer (AutoPlayer.h)
// plays them, a LevelWatch follows each for its line, and the balance report (BalanceReport.h)
// plays many.
//
// The sim plays as a player would, with the pointer only: it taps the start screen, steers by
// dragging (with --autoplay; without it the vehicle runs straight), and on the win screen taps
// continue, which advances through the level choice and reloads the level scene; on the fail
// screen it taps retry. A level that runs longer than its frame budget is given up (the flow's
// FailGame) and counts as failed. One JSON object per level goes to `out`, and every level, the
// last one too, is left by its end screen, so saved progress goes on from where the sim stopped.
//
// The journey check: with an offer policy it answers every offer the way it says, with failEvery
// it gives up every so many levels through the heads-up "Quit", and with check a JourneyCheck
// watches the session. A level's line is written once the level was left, with what it credited
// and the balance after it.
//
// Every tap and drag goes through an InputFeed, so a listener can record the run for a replay.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace facet {
class AdService;
class World;
}  // namespace facet

namespace facet::app {

struct AutoPlayerOptions;
struct LevelResult;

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

// The autoplayer that plays as `opts` asks (its seed left at its default).
AutoPlayerOptions AutoPlayerFor(const SimOptions& opts);

// Plays opts.levels levels of the loaded level scene; returns the exit code (kExitUsage when the
// loaded scene is not a level scene with its run objects).
int PlayLevels(World& world, const SimOptions& opts, std::ostream& out, std::ostream& err);
// The same with another finger (a replay, a skilled autoplayer kept across calls).
int PlayLevels(World& world, const SimOptions& opts, Finger& finger, std::ostream& out, std::ostream& err);

// The one line of a run of plain frames: the scene, the seed, the frames run, the objects and the
// state hash, as a JSON object.
std::string FramesSummary(const World& world, std::uint64_t seed);

// Resident memory now and at its peak so far, in KiB; 0 where the system does not tell.
long CurrentRssKib();
long PeakRssKib();

}  // namespace facet::app

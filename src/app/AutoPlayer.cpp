#include "app/Sim.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/JourneyCheck.h"
#include "combat/GateValue.h"
#include "combat/SingleDoorScript.h"
#include "content/ArenaTemplate.h"
#include "content/MainScene.h"
#include "content/OfferScreens.h"
#include "content/Resources.h"
#include "content/Screens.h"
#include "course/LevelInitilazier.h"
#include "finish/FinishSingleLiner.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PlayerMiniGameScript.h"
#include "platform/Collider.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"

namespace facet::app {
namespace {

using window::InputFeed;

constexpr Vec2 kFingerStart{0.5f, 0.3f};
constexpr float kMaxFingerStep = 0.03f;             // screen widths per frame: a quick but human swipe
constexpr float kCloseEnough = 0.03f;               // world units
constexpr float kDodge = 3.2f;                      // from a lone gate's middle to a lane clear of it
constexpr float kVehicleHalf = 0.6f;                // the vehicle's volume, half its width, and a hair
constexpr float kObstacleLookAhead = 12;            // world units: how far ahead an obstacle is seen
constexpr std::uint64_t kWanderFrames = 30;         // a wandering aim settles on a new error this often
constexpr std::uint64_t kSkipAfterFrames = 60;      // a skipped advertisement is closed after a second
constexpr std::uint64_t kPayoutFrames = 180;        // the payout's coins fly before the advance
constexpr std::uint64_t kRewardedButtonWait = 180;  // how long the win screen may take to offer it
constexpr std::uint64_t kArrowWait = 300;           // how long it waits for the arrow to leave X1
constexpr int kMaxUpgradePresses = 40;  // per level: a shop that never takes the coins stops us here
constexpr const char* kCountUpgradeButton = "CountUpgradeButton";
constexpr const char* kPowerUpgradeButton = "PowerUpgradeButton";
// The advertisement panel's close button, as the service builds it.
constexpr const char* kAdCanvas = "HouseAds";
constexpr const char* kAdPanel = "Panel";
constexpr const char* kAdClose = "Close";

Vec2 ToPixels(const World& world, Vec2 viewport) {
  return {viewport.x * world.screen().width, viewport.y * world.screen().height};
}

// A screen that has finished growing in takes presses where it is drawn.
bool Shown(const GameObject* screen) {
  return screen && screen->activeInHierarchy() && screen->localScale().x >= 0.999f;
}

GameObject* FindInTree(GameObject* root, const char* name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (GameObject* c : root->children()) {
    if (GameObject* found = FindInTree(c, name)) return found;
  }
  return nullptr;
}

// The "DoorArea" before a gate: every diamond of the stack that presses in it hits the gate once,
// so a gate driven through takes about one hit per diamond (of each roller), spread over this
// stretch. The few bullets that reach it on the way are left out.
constexpr float kDoorAreaDepth = 3;

// What driving through a gate is worth to the stack, as the autoplayer sees it: what the gate will
// give once the hits it takes on the way in have opened its lock and raised its number. A Count
// gate is worth its number, a Power gate about half a diamond a point, a negative one less than
// nothing and a lock the stack cannot open in time nothing.
float Worth(const SingleDoorScript& door, Vec3 vehicle) {
  const PlayerController* stack = PlayerController::instance;
  float diamonds = stack ? static_cast<float>(stack->currentDiamondAmountInside) : 1;
  if (PlayerMovement::instance && PlayerMovement::instance->doubleRoller)
    diamonds *= 2;  // both rollers press
  const float ahead = std::clamp((door.gameObject().position().z - vehicle.z) / kDoorAreaDepth, 0.0f, 1.0f);
  GateOutlook outlook;
  outlook.hitPower = stack ? stack->power : 1;
  outlook.hits = diamonds * ahead;
  return GateValueForPlayer(door, outlook);
}

int CountPrints(const World& world) {
  int prints = 0;
  for (const GameObject* root : world.roots()) {
    if (root->GetComponent<DropObject>()) ++prints;
  }
  return prints;
}

// The course's volumes by tag, so a sim line tells what a level holds.
std::map<std::string, int> CountFixtures(const World& world) {
  std::map<std::string, int> counts;
  for (const char* tag : {"DoorArea", "Engel", "BackSpeeder", "SpeedUp", "Hole", "PervaneZone",
                          "IncreaseEnter", "MultiplierZone", "ReverseMultiplier", "Basilamaz", "Doubler",
                          "InGameVarilArea", "MiniGameEnterTrigger"}) {
    const int n = static_cast<int>(world.FindAllWithTag(tag).size());
    if (n > 0) counts[tag] = n;
  }
  return counts;
}

bool AdShowing(World& world) { return world.services().ads && world.services().ads->showing(); }

// The price of the next level of an upgrade: the last price repeats past the end of the list.
int NextPrice(const std::vector<int>& prices, int level) {
  if (prices.empty()) return std::numeric_limits<int>::max();
  return prices[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(prices.size()) - 1))];
}

}  // namespace

std::string_view Name(AdMode mode) {
  switch (mode) {
    case AdMode::Finished: return "finished";
    case AdMode::Skipped: return "skipped";
    case AdMode::Failed: return "failed";
    case AdMode::Unavailable: return "unavailable";
  }
  return "finished";
}

std::string_view Name(MultiplierMode mode) { return mode == MultiplierMode::Always ? "always" : "never"; }

std::string_view Name(OfferPolicy policy) {
  switch (policy) {
    case OfferPolicy::Ignore: return "ignore";
    case OfferPolicy::Take: return "take";
    case OfferPolicy::Decline: return "decline";
    case OfferPolicy::Random: return "random";
  }
  return "ignore";
}

std::optional<OfferPolicy> ParseOfferPolicy(std::string_view name) {
  for (OfferPolicy p : {OfferPolicy::Ignore, OfferPolicy::Take, OfferPolicy::Decline, OfferPolicy::Random}) {
    if (Name(p) == name) return p;
  }
  return std::nullopt;
}

std::optional<AdMode> ParseAdMode(std::string_view name) {
  for (AdMode m : {AdMode::Finished, AdMode::Skipped, AdMode::Failed, AdMode::Unavailable}) {
    if (Name(m) == name) return m;
  }
  return std::nullopt;
}

std::optional<MultiplierMode> ParseMultiplierMode(std::string_view name) {
  for (MultiplierMode m : {MultiplierMode::Never, MultiplierMode::Always}) {
    if (Name(m) == name) return m;
  }
  return std::nullopt;
}

std::optional<Skill> ParseSkill(std::string_view name) {
  for (const Skill& s : kSkills) {
    if (s.name == name) return s;
  }
  return std::nullopt;
}

void ApplyAdMode(AdService& ads, AdMode mode) {
  AdSettings& s = ads.settings();
  s.rewardedAvailable = mode != AdMode::Unavailable;
  s.interstitialAvailable = mode != AdMode::Unavailable;
  s.fill = mode == AdMode::Failed ? 0.0f : 1.0f;
  // A skipping player closes it by hand; everyone else waits for the end and it closes itself.
  s.closeWhenDone = mode != AdMode::Skipped;
}

std::string ToJsonLine(const LevelResult& r) {
  nlohmann::ordered_json line;
  line["level"] = r.level;
  line["position"] = r.position;
  line["file"] = r.file;
  line["result"] = r.result;
  line["frames"] = r.frames;
  line["diamonds"] = r.diamonds;
  line["coins"] = r.coins;
  if (r.balance >= 0) line["balance"] = r.balance;
  line["prints"] = r.prints;
  if (r.score >= 0) line["score"] = r.score;
  line["gates_opened"] = r.gatesOpened;
  line["seconds"] = std::round(r.seconds * 100) / 100;
  if (r.hasArena) {
    line["machine_level"] = r.machineLevel;
    line["minigame_diamonds"] = r.minigameDiamonds;
  }
  if (!r.offers.empty()) line["offers"] = r.offers;
  line["fixtures"] = r.fixtures;
  return line.dump();
}

// ---- The autoplayer ------------------------------------------------------------------------

// The offers draw from a source of their own, so that answering them leaves the skill's draws
// as they were.
AutoPlayer::AutoPlayer(const AutoPlayerOptions& options)
    : options_(options), random_(options.seed), offerRandom_(options.seed ^ 0x6f66666572ULL) {}

void AutoPlayer::NewLevel() {
  fingerDown_ = false;
  tapPending_ = false;
  gatesListed_ = false;
  gates_.clear();
  arenaZ_.clear();
  obstacles_.clear();
  targetX_ = 0;
  aims_.clear();
  wander_ = 0;
  wanderFrame_ = 0;
  decidedRowZ_ = -1e30f;
  holdUntil_ = 0;
  winSeenFrame_ = 0;
  multiplierTapped_ = false;
  upgradePresses_ = 0;
  answered_.clear();
  takes_.clear();
  ++levelsBegun_;
  quitThisLevel_ = options_.failEvery > 0 && levelsBegun_ % options_.failEvery == 0;
  runStartFrame_ = 0;
}

bool AutoPlayer::TapObject(InputFeed& feed, const char* name, bool searchWorld) {
  World& world = feed.world();
  GameObject* button = nullptr;
  if (GameManager* gm = GameManager::instance) {
    for (GameObject* screen : {gm->startCanvas.get(), gm->winCanvas.get(), gm->failCanvas.get()}) {
      if (!button && Shown(screen)) button = FindInTree(screen, name);
    }
  }
  if (!button && searchWorld) {
    // A button on a screen of its own (an offer, the shop): the hit test below still tells
    // whether a player could reach it. Not for the flow's own buttons, looked for every frame
    // between levels: a search of the whole scene would cost more than the frame.
    button = world.FindByName(name);
  }
  return TapButton(feed, button);
}

bool AutoPlayer::TapButton(InputFeed& feed, GameObject* button) {
  auto* rect = button ? button->GetComponent<UiRect>() : nullptr;
  auto* press = button ? button->GetComponent<UiButton>() : nullptr;
  if (!rect || !press || !press->IsInteractable()) return false;
  const Vec2 at = rect->ScreenRect().center();
  if (Canvas::HitTest(feed.world(), at) != button) return false;  // something lies on top of it
  feed.Down(at);
  tapAt_ = at;
  tapPending_ = true;
  return true;
}

bool AutoPlayer::Takes(const char* offer) {
  auto it = takes_.find(offer);
  if (it != takes_.end()) return it->second;
  bool take = options_.offers == OfferPolicy::Take;
  if (options_.offers == OfferPolicy::Random) take = offerRandom_.Value() < 0.5f;
  takes_.emplace(offer, take);
  return take;
}

// Every offer shown is answered once: asked for when the policy takes it, closed when it does not
// (or when it is still open after the asking, as after an advertisement that did not pay).
bool AutoPlayer::AnswerOffers(InputFeed& feed, GameManager& gm) {
  if (options_.offers == OfferPolicy::Ignore) return false;
  auto answer = [&](const char* name, GameObject* panel, bool hasLose) {
    int& state = answered_[name];
    if (state >= 2 || !Shown(panel)) return false;
    if (state == 0 && Takes(name)) {
      state = 1;
      return TapButton(feed, FindInTree(panel, content::kOfferGetButton));
    }
    state = 2;
    if (hasLose && TapButton(feed, FindInTree(panel, content::kOfferLoseButton))) return true;
    return TapButton(feed, FindInTree(panel, content::kOfferCloseButton));
  };
  if (GameObject* start = gm.startCanvas.get(); Shown(start)) {
    for (const char* name :
         {content::kNewDiamondPopUp, content::kNewRollerPopUp, content::kCollectablePopUp,
          content::kMachinePopUp, content::kStartWithMorePopUp, content::kDoubleShotPopUp}) {
      if (answer(name, FindInTree(start, name), true)) return true;
    }
    // A side button is taken by pressing it, once; declining it is leaving it be.
    for (const char* name : {content::kStartWithMoreSide, content::kDoubleShotSide}) {
      int& state = answered_[name];
      GameObject* side = feed.world().FindByName(name);
      if (state != 0 || !side || !side->activeInHierarchy()) continue;
      state = 2;
      if (Takes(name) && TapButton(feed, side)) return true;
    }
  }
  // The hand offer over an end screen: taking it leaves the screen to its own buttons after.
  if (Shown(gm.winCanvas.get()) || Shown(gm.failCanvas.get())) {
    GameObject* hand = gm.newHandPopUp.get();
    int& state = answered_[content::kNewHandPopUp];
    if (state == 0 && Shown(hand)) {
      if (Takes(content::kNewHandPopUp)) {
        state = 1;
        return TapButton(feed, FindInTree(hand, content::kOfferGetButton));
      }
      state = 2;
      return TapButton(feed, FindInTree(hand, content::kOfferLoseButton));
    }
  }
  return false;
}

// The heads-up "Quit", a moment into the run.
bool AutoPlayer::GiveUp(InputFeed& feed) {
  constexpr std::uint64_t kQuitAfterFrames = 120;
  if (!quitThisLevel_) return false;
  if (runStartFrame_ == 0) runStartFrame_ = frame_;
  if (frame_ < runStartFrame_ + kQuitAfterFrames) return false;
  if (fingerDown_) {
    LiftFinger(feed);
    return true;
  }
  if (TapObject(feed, content::kGiveUpButton, /*searchWorld=*/true)) quitThisLevel_ = false;
  return true;
}

bool AutoPlayer::TapAdClose(InputFeed& feed) {
  GameObject* root = feed.world().FindByName(kAdCanvas);
  GameObject* panel = nullptr;
  if (root) {
    for (GameObject* c : root->children()) {
      if (c->name() == kAdPanel) panel = c;
    }
  }
  GameObject* close = FindInTree(panel, kAdClose);
  auto* rect = close ? close->GetComponent<UiRect>() : nullptr;
  if (!rect || !close->activeInHierarchy()) return false;
  const Vec2 at = rect->ScreenRect().center();
  if (Canvas::HitTest(feed.world(), at) != close) return false;
  feed.Down(at);
  tapAt_ = at;
  tapPending_ = true;
  return true;
}

void AutoPlayer::LiftFinger(InputFeed& feed) {
  feed.Up(ToPixels(feed.world(), finger_));
  fingerDown_ = false;
}

// Count first, then power, over and over while the coins pay for the next level: a press the
// shop cannot be paid for would ask for an advertisement instead.
bool AutoPlayer::BuyUpgrades(InputFeed& feed) {
  if (!options_.upgrades || upgradePresses_ >= kMaxUpgradePresses) return false;
  World& world = feed.world();
  const PrefsStore& prefs = *world.services().prefs;
  if (!prices_) {
    const TextResource shipped = content::LoadTextResource(keys::UpgradePrices.resource);
    prices_ = keys::UpgradePrices.Read(*world.services().remoteConfig, shipped.text);
  }
  const int coins = keys::Coin.Get(prefs);
  const struct {
    const char* button;
    const std::vector<int>& prices;
    int level;
  } shop[] = {{kCountUpgradeButton, prices_->ratePrices, keys::CountLevel.Get(prefs)},
              {kPowerUpgradeButton, prices_->rangePrices, keys::PowerLevel.Get(prefs)}};
  // Alternate: after a count press the power upgrade has the first claim on the coins.
  const std::size_t first = static_cast<std::size_t>(upgradePresses_ % 2);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& u = shop[(first + i) % 2];
    if (coins >= NextPrice(u.prices, u.level) && TapObject(feed, u.button, /*searchWorld=*/true)) {
      ++upgradePresses_;
      return true;
    }
  }
  return false;
}

bool AutoPlayer::LeaveWinScreen(InputFeed& feed, GameManager& gm) {
  if (!Shown(gm.winCanvas.get())) return false;
  if (winSeenFrame_ == 0) winSeenFrame_ = frame_;
  if (frame_ < holdUntil_) return true;  // the payout plays
  if (options_.multiplier == MultiplierMode::Always && !multiplierTapped_) {
    // A player stops the arrow over a better zone than X1, watching it for a sweep or two.
    const bool worthIt = gm.bonusMultiplier > 1 || frame_ >= winSeenFrame_ + kArrowWait;
    if (worthIt && TapObject(feed, content::kNextRewardedButton)) {
      multiplierTapped_ = true;
      holdUntil_ = frame_ + kPayoutFrames;
      return true;
    }
    // A win screen that has the multiplied continue may take a moment to offer it.
    if (FindInTree(gm.winCanvas.get(), content::kNextRewardedButton) &&
        frame_ < winSeenFrame_ + std::max(kRewardedButtonWait, kArrowWait)) {
      return true;
    }
  }
  return TapObject(feed, content::kNextButton);
}

void AutoPlayer::BeforeFrame(World& world) {
  InputFeed feed(world, listener_);
  frame_ = world.time().frame;
  if (tapPending_) {
    feed.Up(tapAt_);
    tapPending_ = false;
    return;
  }
  if (AdShowing(world)) {
    // Nothing else can be pressed while the panel covers the screen; after it, the payout plays.
    if (adSeenFrame_ == 0) adSeenFrame_ = frame_;
    holdUntil_ = frame_ + kPayoutFrames;
    if (fingerDown_) {
      LiftFinger(feed);
      return;
    }
    if (options_.ads == AdMode::Skipped && frame_ >= adSeenFrame_ + kSkipAfterFrames) TapAdClose(feed);
    return;
  }
  adSeenFrame_ = 0;
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  if (!gm->started) {
    if (fingerDown_) {
      LiftFinger(feed);
      return;
    }
    if (AnswerOffers(feed, *gm)) return;
    if (Shown(gm->startCanvas.get()) && BuyUpgrades(feed)) return;
    if (TapObject(feed, content::kStartButton)) return;
    if (LeaveWinScreen(feed, *gm)) return;
    TapObject(feed, content::kFailNextButton);
    return;
  }
  if (GiveUp(feed)) return;
  if (options_.offers != OfferPolicy::Ignore) {
    // The double shot's side button stays through the run.
    int& state = answered_[content::kDoubleShotSide];
    GameObject* side = state == 0 ? world.FindByName(content::kDoubleShotSide) : nullptr;
    if (side && side->activeInHierarchy()) {
      state = 2;
      if (Takes(content::kDoubleShotSide)) {
        if (fingerDown_) LiftFinger(feed);
        if (TapButton(feed, side)) return;
      }
    }
  }
  if (options_.steer) Steer(feed);
}

float AutoPlayer::ChooseTarget(World& world, Vec3 vehicle) {
  if (!gatesListed_) {
    gatesListed_ = true;
    for (SingleDoorScript* door : world.FindAll<SingleDoorScript>()) gates_.emplace_back(door);
    for (MiniGameScript* arena : world.FindAll<MiniGameScript>())
      arenaZ_.push_back(arena->gameObject().position().z);
    for (GameObject* o : world.FindAllWithTag("Engel")) {
      if (const auto* box = o->GetComponent<Collider>()) {
        const Aabb b = box->bounds();
        obstacles_.push_back({b.min.x, b.max.x, b.min.z, b.max.z});
      }
    }
  }
  // Inside an arena: over the common diamonds' columns. Before one: down the middle, where the
  // road collectables that feed its machine lie.
  if (PlayerMovement::instance && PlayerMovement::instance->onMiniGame) return content::kPolishLaneX;
  for (float z : arenaZ_) {
    const float ahead = z - vehicle.z;
    if (ahead > 0 && ahead < -content::kFeedStripStart + 3) return 0;
  }
  // The next row: the nearest gates the vehicle has not yet driven through.
  float rowZ = std::numeric_limits<float>::infinity();
  for (const Ref<SingleDoorScript>& g : gates_) {
    const SingleDoorScript* door = g.get();
    if (!door || !door->isActiveAndEnabled()) continue;
    const float z = door->gameObject().position().z;
    if (z > vehicle.z - 0.3f) rowZ = std::min(rowZ, z);
  }
  if (!std::isfinite(rowZ)) return 0;
  std::vector<const SingleDoorScript*> row;
  const SingleDoorScript* best = nullptr;
  float bestWorth = -std::numeric_limits<float>::infinity();
  for (const Ref<SingleDoorScript>& g : gates_) {
    const SingleDoorScript* door = g.get();
    if (!door || !door->isActiveAndEnabled() || std::fabs(door->gameObject().position().z - rowZ) > 1)
      continue;
    row.push_back(door);
    const float worth = Worth(*door, vehicle);
    const bool nearer = best && std::fabs(door->gameObject().position().x - vehicle.x) <
                                    std::fabs(best->gameObject().position().x - vehicle.x);
    if (!best || worth > bestWorth || (worth == bestWorth && nearer)) {
      best = door;
      bestWorth = worth;
    }
  }
  if (!best) return 0;
  if (options_.skill.gateChoice < 1) {
    // A weaker player makes up its mind once per row: the best gate, or any one of the row.
    if (rowZ != decidedRowZ_) {
      decidedRowZ_ = rowZ;
      pickBest_ = random_.Value() < options_.skill.gateChoice;
      pickIndex_ = random_.Range(0, static_cast<int>(row.size()));
    }
    if (!pickBest_) return row[static_cast<std::size_t>(pickIndex_) % row.size()]->gameObject().position().x;
  }
  const float x = best->gameObject().position().x;
  // A gate alone in its row that would cost diamonds is passed beside, on its wider side.
  if (row.size() == 1 && bestWorth < 0) return x > 0 ? x - kDodge : x + kDodge;
  return x;
}

// The next obstacle ahead, when the aim would run into it: go round it on the side nearer the
// aim, or on the other when that one leaves the road. Only the next one: a slalom is taken one
// block at a time.
float AutoPlayer::AvoidObstacles(float x, Vec3 vehicle, Vec2 clamp) const {
  const Block* next = nullptr;
  for (const Block& b : obstacles_) {
    if (b.z1 >= vehicle.z - kVehicleHalf && (!next || b.z0 < next->z0)) next = &b;
  }
  if (!next || next->z0 > vehicle.z + kObstacleLookAhead) return x;
  const float left = next->x0 - kVehicleHalf - kCloseEnough * 4,
              right = next->x1 + kVehicleHalf + kCloseEnough * 4;
  if (x <= left || x >= right) return x;
  const bool leftFits = left >= clamp.x, rightFits = right <= clamp.y;
  if (leftFits && (!rightFits || x - left < right - x)) return left;
  return rightFits ? right : x;
}

void AutoPlayer::Steer(InputFeed& feed) {
  World& world = feed.world();
  PlayerMovement* runner = PlayerMovement::instance;
  if (!runner) return;
  if (!fingerDown_) {
    finger_ = kFingerStart;
    feed.Down(ToPixels(world, finger_));
    fingerDown_ = true;
    return;
  }
  const Vec3 at = runner->gameObject().position();
  const Skill& skill = options_.skill;
  if (skill.steeringNoise > 0 && frame_ >= wanderFrame_) {
    wanderFrame_ = frame_ + kWanderFrames;
    wander_ = random_.Range(-skill.steeringNoise, skill.steeringNoise);
  }
  // A late player steers toward where it meant to go a moment ago.
  const float aim = std::clamp(ChooseTarget(world, at) + wander_, runner->xClamp.x, runner->xClamp.y);
  aims_.push_back(AvoidObstacles(aim, at, runner->xClamp));
  const auto lateFrames =
      static_cast<std::size_t>(std::lround(skill.reactionSeconds / world.time().fixedDelta));
  while (aims_.size() > lateFrames + 1) aims_.pop_front();
  targetX_ = aims_.front();
  const float gap = targetX_ - at.x;
  if (std::fabs(gap) < kCloseEnough || runner->sensitivity <= 0) return;
  const float step = std::clamp(gap / runner->sensitivity, -kMaxFingerStep, kMaxFingerStep);
  if (finger_.x + step < 0.02f || finger_.x + step > 0.98f) {
    // Out of screen: lift and start again from the middle, as a thumb would.
    LiftFinger(feed);
    return;
  }
  finger_.x += step;
  feed.Move(ToPixels(world, finger_));
}

// ---- Following a level ---------------------------------------------------------------------

bool LevelWatch::Begin(World& world) {
  GameManager* gm = GameManager::instance;
  const LevelInitilazier* builder = LevelInitilazier::instance;
  if (!gm || !builder || !PlayerController::instance) return false;
  level_ = Ref<GameManager>(gm);
  r_ = {};
  frames_ = 0;
  wasStarted_ = false;
  startTime_ = 0;
  r_.level = keys::Level.Get(*world.services().prefs);
  r_.position = builder->builtPosition();
  if (builder->builtFile() >= 0)
    r_.file = builder->levelJsons[static_cast<std::size_t>(builder->builtFile())].name;
  r_.hasArena = !builder->_currentLevel.miniGamePositions.empty();
  gates_.clear();
  for (SingleDoorScript* door : world.FindAll<SingleDoorScript>(/*includeInactive=*/true)) {
    gates_.push_back({Ref<SingleDoorScript>(door)});
  }
  // Every offer screen exists when the scene is built; each decides on its first frame whether
  // this level shows it.
  offers_.clear();
  for (const char* name : {content::kNewDiamondPopUp, content::kNewRollerPopUp, content::kCollectablePopUp,
                           content::kMachinePopUp, content::kStartWithMorePopUp, content::kStartWithMoreSide,
                           content::kDoubleShotPopUp, content::kDoubleShotSide}) {
    if (GameObject* screen = world.FindByName(name, /*includeInactive=*/true))
      offers_.emplace_back(name, screen);
  }
  return true;
}

bool LevelWatch::Alive() const { return static_cast<bool>(level_); }

bool LevelWatch::AfterFrame(World& world) {
  GameManager* gm = level_.get();
  if (!gm) return false;
  ++frames_;
  if (frames_ == 2) r_.fixtures = CountFixtures(world);  // hole grids lay out on their first frame
  // A lock counts as opened when a gate seen locked is seen open, while the gate still stands.
  for (Gate& g : gates_) {
    const SingleDoorScript* door = g.door.get();
    if (!door || g.counted) continue;
    if (door->locked) {
      g.seenLocked = true;
    } else if (g.seenLocked) {
      g.counted = true;
      ++r_.gatesOpened;
    }
  }
  if (r_.frames == 0) {
    std::erase_if(offers_, [this](const auto& offer) {
      const GameObject* screen = offer.second.get();
      if (!screen || !screen->activeInHierarchy()) return false;
      r_.offers.emplace_back(offer.first);
      return true;
    });
  }
  if (gm->started && !wasStarted_) {
    wasStarted_ = true;
    startTime_ = world.time().time;
  }
  if (wasStarted_ && !gm->started && r_.frames == 0) {
    r_.frames = frames_;
    r_.seconds = world.time().time - startTime_;
    r_.diamonds = PlayerController::instance ? PlayerController::instance->currentDiamondAmountInside : 0;
    r_.coins = gm->moneyGainedInLevel;
    r_.prints = CountPrints(world);
    if (const auto* finish = world.Find<FinishSingleLiner>()) r_.score = finish->ReachedPlace();
    if (r_.hasArena) {
      if (const PlayerMiniGameScript* polishing = PlayerMiniGameScript::instance) {
        r_.machineLevel = polishing->lastEntryMachineLevel;
        r_.minigameDiamonds = polishing->diamondsWonInLevel;
      }
    }
  }
  if (r_.frames > 0) {
    if (gm->winCanvas && gm->winCanvas->activeSelf()) r_.result = "won";
    if (gm->failCanvas && gm->failCanvas->activeSelf()) r_.result = "failed";
    return !r_.result.empty();
  }
  return false;
}

void LevelWatch::GiveUp(long long frames) {
  r_.frames = frames;
  r_.result = "failed";
}

// ---- Playing levels ------------------------------------------------------------------------

long CurrentRssKib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakRssKib() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_maxrss;  // KiB on Linux
}

namespace {

// The memory figures of a long run, to judge whether it stays flat.
class RunStats {
 public:
  void AfterLevel(long long played) {
    if (played == 10 || played == 100 || played == 500 || played == 1000) rss_[played] = CurrentRssKib();
    last_ = played;
    lastRss_ = CurrentRssKib();
  }
  void Print(std::ostream& err) const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    err << "stats: levels " << last_ << ", seconds " << std::fixed << std::setprecision(1) << seconds << "\n";
    for (const auto& [level, kib] : rss_) err << "stats: rss_after_level_" << level << "_kib " << kib << "\n";
    err << "stats: rss_at_end_kib " << lastRss_ << "\n";
    err << "stats: peak_rss_kib " << PeakRssKib() << "\n" << std::flush;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::map<long long, long> rss_;
  long long last_ = 0;
  long lastRss_ = 0;
};

}  // namespace

int PlayLevels(World& world, const SimOptions& opts, std::ostream& out, std::ostream& err) {
  AutoPlayer player(AutoPlayerOptions{.steer = opts.autoplay,
                                      .skill = opts.skill,
                                      .ads = opts.ads,
                                      .multiplier = opts.multiplier,
                                      .upgrades = opts.upgrades,
                                      .offers = opts.offers,
                                      .failEvery = opts.failEvery});
  return PlayLevels(world, opts, player, out, err);
}

int PlayLevels(World& world, const SimOptions& opts, Finger& player, std::ostream& out, std::ostream& err) {
  RunStats stats;
  std::optional<JourneyCheck> check;
  if (opts.check) check.emplace(opts.checkWithout);
  // The first breach ends the run: one line, exit 1.
  auto breached = [&] {
    if (!check || !check->breach()) return false;
    err << *check->breach() << "\n" << std::flush;
    return true;
  };
  for (long long played = 0; played < opts.levels; ++played) {
    LevelWatch watch;
    if (!watch.Begin(world)) {
      err << "facet sim: --levels needs the level scene (" << kLevelScene << ") with its run objects\n";
      return kExitUsage;
    }
    GameManager* gm = GameManager::instance;
    const Ref<GameManager> flow(gm);
    player.NewLevel();
    if (check) check->BeginLevel(world);

    long long frames = 0;
    bool gaveUp = false;
    for (;;) {
      player.BeforeFrame(world);
      world.Step();
      ++frames;
      if (check) check->AfterFrame(world);
      if (breached()) return kExitFailed;
      if (!watch.Alive()) {
        err << "facet sim: the level scene was reloaded before the level ended\n";
        return kExitFailed;
      }
      if (watch.AfterFrame(world)) break;
      if (frames >= opts.framesPerLevel && !gaveUp) {
        gaveUp = true;
        if (gm->started) {
          gm->FailGame();  // the level took too long: give up, as a player would
        } else {
          if (check) {
            check->Stuck(world, "start screen");
            if (breached()) return kExitFailed;
          }
          watch.GiveUp(frames);
          world.ReloadScene();  // it never started: there is no fail screen to leave by
          break;
        }
      }
    }

    // Leave the level by its screen: continue after a win, the next level after a failure. The last level
    // too, so that the saved progress goes on from the next one.
    int credited = flow ? flow->paidOut() : 0;
    for (long long guard = 0; watch.Alive() && guard < 60LL * 60; ++guard) {
      player.BeforeFrame(world);
      world.Step();
      if (const GameManager* g = flow.get()) credited = g->paidOut();
      if (check && watch.Alive()) check->AfterFrame(world);
      if (breached()) return kExitFailed;
    }
    if (watch.Alive()) {
      if (check) {
        check->Stuck(world, watch.result().result == "won" ? "win screen" : "fail screen");
        if (breached()) return kExitFailed;
      }
      err << "facet sim: the level's end screen did not lead on\n";
      return kExitFailed;
    }
    LevelResult result = watch.result();
    result.coins = credited;
    result.balance = keys::Coin.Get(*world.services().prefs);
    out << ToJsonLine(result) << "\n" << std::flush;
    if (opts.onLevel) opts.onLevel(result);
    if (check) {
      check->EndLevel(world, result);
      if (breached()) return kExitFailed;
    }
    if (opts.stats) stats.AfterLevel(played + 1);
  }
  if (opts.stats) stats.Print(err);
  return kExitOk;
}

// ---- The balance report --------------------------------------------------------------------

namespace {

struct SkillRun {
  std::map<int, LevelResult> won;  // by level number: the attempt that advanced
  std::map<int, int> tries;
  std::string error;
};

SkillRun PlaySkill(const ReportOptions& opts, const Skill& skill, int& levelsWanted) {
  SkillRun run;
  Services services = Services::ForTests(opts.seed);
  if (!opts.config.empty() && !services.remoteConfig->LoadDocument(opts.config, "--config")) {
    run.error = "the remote configuration was rejected";
    return run;
  }
  ApplyAdMode(*services.ads, opts.ads);
  World world(&services);
  keys::Level.GetOrStart(*services.prefs);
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);
  if (!LevelInitilazier::instance) {
    run.error = "no level scene";
    return run;
  }
  if (levelsWanted == 0)
    levelsWanted = static_cast<int>(LevelInitilazier::instance->funnelList.size()) + opts.extraLevels;
  AutoPlayer player(AutoPlayerOptions{.steer = true,
                                      .skill = skill,
                                      .ads = opts.ads,
                                      .multiplier = opts.multiplier,
                                      .upgrades = opts.upgrades,
                                      .seed = opts.seed});
  SimOptions sim{.levels = 1, .framesPerLevel = opts.framesPerLevel};
  sim.onLevel = [&run](const LevelResult& r) {
    ++run.tries[r.level];
    if (r.result == "won") run.won[r.level] = r;
  };
  std::ostringstream lines, err;
  // A failed level leads on to the next, as the fail screen does; the loop stops at three runs a
  // level whatever happens.
  for (int attempt = 0; keys::Level.Get(*services.prefs) <= levelsWanted && attempt < 3 * levelsWanted;
       ++attempt) {
    if (PlayLevels(world, sim, player, lines, err) != kExitOk) {
      run.error = err.str();
      break;
    }
  }
  return run;
}

}  // namespace

int BalanceReport(const ReportOptions& opts, std::ostream& out, std::ostream& err) {
  int levels = 0;  // the first pass of the order and the extra ones, once the scene tells the order
  std::vector<SkillRun> runs;
  for (const Skill& skill : kSkills) {
    runs.push_back(PlaySkill(opts, skill, levels));
    if (!runs.back().error.empty()) {
      err << "facet sim --report: the " << skill.name << " player stopped: " << runs.back().error << "\n";
      return kExitFailed;
    }
  }

  // Columns: level, file, then per skill score, coins, diamonds, gates, seconds, tries.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> head{"level", "file"};
  std::vector<std::string> group{"", ""};
  for (const Skill& skill : kSkills) {
    for (const char* c : {"score", "coins", "dia", "gates", "secs", "tries"}) {
      head.emplace_back(c);
      group.emplace_back(c == std::string("score") ? std::string(skill.name) : "");
    }
  }
  rows.push_back(group);
  rows.push_back(head);
  auto fixed1 = [](double v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << v;
    return s.str();
  };
  for (int level = 1; level <= levels; ++level) {
    std::vector<std::string> row{std::to_string(level)};
    std::string file;
    for (const SkillRun& run : runs) {
      auto it = run.won.find(level);
      if (it == run.won.end()) continue;
      std::string name = it->second.file;
      if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
      if (auto dot = name.rfind(".json"); dot != std::string::npos) name = name.substr(0, dot);
      if (file.empty()) {
        file = name;
      } else if (file.find(name) == std::string::npos) {
        file += "|" + name;  // the level choice drew differently for this player
      }
    }
    row.push_back(file.empty() ? "-" : file);
    for (const SkillRun& run : runs) {
      auto it = run.won.find(level);
      auto tries = run.tries.find(level);
      if (it == run.won.end()) {
        row.insert(row.end(),
                   {"-", "-", "-", "-", "-", tries == run.tries.end() ? "-" : std::to_string(tries->second)});
        continue;
      }
      const LevelResult& r = it->second;
      row.push_back(r.score >= 0 ? std::to_string(r.score) : "-");
      row.push_back(std::to_string(r.coins));
      row.push_back(std::to_string(r.diamonds));
      row.push_back(std::to_string(r.gatesOpened));
      row.push_back(fixed1(r.seconds));
      row.push_back(std::to_string(tries->second));
    }
    rows.push_back(row);
  }
  // Totals, so one line tells the players apart.
  std::vector<std::string> total{"all", ""};
  for (const SkillRun& run : runs) {
    long score = 0, coins = 0, diamonds = 0, gates = 0, tries = 0;
    double seconds = 0;
    for (const auto& [level, r] : run.won) {
      score += std::max(r.score, 0);
      coins += r.coins;
      diamonds += r.diamonds;
      gates += r.gatesOpened;
      seconds += r.seconds;
    }
    for (const auto& [level, n] : run.tries) tries += n;
    total.insert(total.end(), {std::to_string(score), std::to_string(coins), std::to_string(diamonds),
                               std::to_string(gates), fixed1(seconds), std::to_string(tries)});
  }
  rows.push_back(total);

  std::vector<std::size_t> widths(head.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  out << "Balance report: the level order's first pass and " << opts.extraLevels
      << " more, autoplayed from fresh progress (seed " << opts.seed << ")\n"
      << "score = barrel place, coins = gained in the level, dia = diamonds at the finish, gates = locks"
         " opened,\nsecs = game seconds to the finish, tries = attempts until won (a level is tried at most"
         " three times)\n\n";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      const std::size_t pad = widths[i] - cell.size();
      const bool left = i == 1 || r == 0;  // the file, and the skill names over their columns
      const bool groupStart = i >= 2 && (i - 2) % 6 == 0;
      line += std::string(i == 0 ? 0 : (groupStart ? 4 : 2), ' ');
      line += left ? cell + std::string(pad, ' ') : std::string(pad, ' ') + cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
    if (r == 1 || r + 2 == rows.size()) out << std::string(line.size(), '-') << "\n";
  }
  out << std::flush;
  return kExitOk;
}

}  // namespace facet::app

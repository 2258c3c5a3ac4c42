#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/GateValue.h"
#include "combat/SingleDoorScript.h"
#include "content/ArenaTemplate.h"
#include "content/OfferScreens.h"
#include "content/Resources.h"
#include "content/Screens.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "level/TextResource.h"
#include "minigame/MiniGameScript.h"
#include "platform/Collider.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "platform/services/AdService.h"
#include "platform/services/PrefsStore.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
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

bool AdShowing(World& world) { return world.services().ads && world.services().ads->showing(); }

// The price of the next level of an upgrade: the last price repeats past the end of the list.
int NextPrice(const std::vector<int>& prices, int level) {
  if (prices.empty()) return std::numeric_limits<int>::max();
  return prices[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(prices.size()) - 1))];
}

}  // namespace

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
  GameObject* root = feed.world().FindByName(AdService::kCanvasName);
  GameObject* panel = nullptr;
  if (root) {
    for (GameObject* c : root->children()) {
      if (c->name() == AdService::kPanelName) panel = c;
    }
  }
  GameObject* close = FindInTree(panel, AdService::kCloseName);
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
  } shop[] = {{content::kCountUpgradeButton, prices_->ratePrices, keys::CountLevel.Get(prefs)},
              {content::kPowerUpgradeButton, prices_->rangePrices, keys::PowerLevel.Get(prefs)}};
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

}  // namespace facet::app

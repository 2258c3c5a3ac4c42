#include "app/Sim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "combat/GateValue.h"
#include "combat/SingleDoorScript.h"
#include "content/Screens.h"
#include "finish/FinishSingleLiner.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "level/LevelInitilazier.h"
#include "platform/Input.h"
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

constexpr Vec2 kFingerStart{0.5f, 0.3f};
constexpr float kMaxFingerStep = 0.03f;  // screen widths per frame: a quick but human swipe
constexpr float kCloseEnough = 0.03f;    // world units
constexpr float kDodge = 3.2f;           // from a lone gate's middle to a lane clear of it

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
  if (PlayerMovement::instance && PlayerMovement::instance->doubleRoller) diamonds *= 2;  // both rollers press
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

}  // namespace

std::string ToJsonLine(const LevelResult& r) {
  nlohmann::ordered_json line;
  line["level"] = r.level;
  line["position"] = r.position;
  line["file"] = r.file;
  line["result"] = r.result;
  line["frames"] = r.frames;
  line["diamonds"] = r.diamonds;
  line["coins"] = r.coins;
  line["prints"] = r.prints;
  if (r.score >= 0) line["score"] = r.score;
  return line.dump();
}

void AutoPlayer::NewLevel() {
  fingerDown_ = false;
  tapPending_ = false;
  gatesListed_ = false;
  gates_.clear();
  targetX_ = 0;
}

bool AutoPlayer::TapObject(World& world, const char* name) {
  GameObject* button = nullptr;
  if (GameManager* gm = GameManager::instance) {
    for (GameObject* screen : {gm->startCanvas.get(), gm->winCanvas.get(), gm->failCanvas.get()}) {
      if (!button && Shown(screen)) button = FindInTree(screen, name);
    }
  }
  auto* rect = button ? button->GetComponent<UiRect>() : nullptr;
  auto* press = button ? button->GetComponent<UiButton>() : nullptr;
  if (!rect || !press || !press->IsInteractable()) return false;
  const Vec2 at = rect->ScreenRect().center();
  if (Canvas::HitTest(world, at) != button) return false;  // something lies on top of it
  world.input().QueuePointerDown(at);
  tapAt_ = at;
  tapPending_ = true;
  return true;
}

void AutoPlayer::BeforeFrame(World& world) {
  Input& input = world.input();
  if (tapPending_) {
    input.QueuePointerUp(tapAt_);
    tapPending_ = false;
    return;
  }
  GameManager* gm = GameManager::instance;
  if (!gm) return;
  if (!gm->started) {
    if (fingerDown_) {
      input.QueuePointerUp(ToPixels(world, finger_));
      fingerDown_ = false;
      return;
    }
    if (!TapObject(world, content::kStartButton) && !TapObject(world, content::kNextButton)) {
      TapObject(world, content::kRetryButton);
    }
    return;
  }
  if (steer_) Steer(world);
}

float AutoPlayer::ChooseTarget(World& world, Vec3 vehicle) {
  if (!gatesListed_) {
    gatesListed_ = true;
    for (SingleDoorScript* door : world.FindAll<SingleDoorScript>()) gates_.emplace_back(door);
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
  const SingleDoorScript* best = nullptr;
  float bestWorth = -std::numeric_limits<float>::infinity();
  int inRow = 0;
  for (const Ref<SingleDoorScript>& g : gates_) {
    const SingleDoorScript* door = g.get();
    if (!door || !door->isActiveAndEnabled() || std::fabs(door->gameObject().position().z - rowZ) > 1) continue;
    ++inRow;
    const float worth = Worth(*door, vehicle);
    const bool nearer = best && std::fabs(door->gameObject().position().x - vehicle.x) <
                                    std::fabs(best->gameObject().position().x - vehicle.x);
    if (!best || worth > bestWorth || (worth == bestWorth && nearer)) {
      best = door;
      bestWorth = worth;
    }
  }
  if (!best) return 0;
  const float x = best->gameObject().position().x;
  // A gate alone in its row that would cost diamonds is passed beside, on its wider side.
  if (inRow == 1 && bestWorth < 0) return x > 0 ? x - kDodge : x + kDodge;
  return x;
}

void AutoPlayer::Steer(World& world) {
  Input& input = world.input();
  PlayerMovement* runner = PlayerMovement::instance;
  if (!runner) return;
  if (!fingerDown_) {
    finger_ = kFingerStart;
    input.QueuePointerDown(ToPixels(world, finger_));
    fingerDown_ = true;
    return;
  }
  const Vec3 at = runner->gameObject().position();
  targetX_ = std::clamp(ChooseTarget(world, at), runner->xClamp.x, runner->xClamp.y);
  const float gap = targetX_ - at.x;
  if (std::fabs(gap) < kCloseEnough || runner->sensitivity <= 0) return;
  const float step = std::clamp(gap / runner->sensitivity, -kMaxFingerStep, kMaxFingerStep);
  if (finger_.x + step < 0.02f || finger_.x + step > 0.98f) {
    // Out of screen: lift and start again from the middle, as a thumb would.
    input.QueuePointerUp(ToPixels(world, finger_));
    fingerDown_ = false;
    return;
  }
  finger_.x += step;
  input.QueuePointerMove(ToPixels(world, finger_));
}

int PlayLevels(World& world, const SimOptions& opts, std::ostream& out, std::ostream& err) {
  AutoPlayer player(opts.autoplay);
  for (long long played = 0; played < opts.levels; ++played) {
    GameManager* gm = GameManager::instance;
    if (!gm || !LevelInitilazier::instance || !PlayerController::instance) {
      err << "facet sim: --levels needs the level scene (" << GameManager::kLevelScene << ") with its run objects\n";
      return kExitUsage;
    }
    const Ref<GameManager> level(gm);
    PrefsStore& prefs = *world.services().prefs;
    LevelResult r;
    r.level = keys::Level.Get(prefs);
    const LevelInitilazier& builder = *LevelInitilazier::instance;
    r.position = builder.builtPosition();
    if (builder.builtFile() >= 0) r.file = builder.levelJsons[static_cast<std::size_t>(builder.builtFile())].name;
    player.NewLevel();

    long long frames = 0;
    bool wasStarted = false;
    bool gaveUp = false;
    for (;;) {
      player.BeforeFrame(world);
      world.Step();
      ++frames;
      if (!level) {
        err << "facet sim: the level scene was reloaded before the level ended\n";
        return kExitFailed;
      }
      if (gm->started) wasStarted = true;
      if (wasStarted && !gm->started && r.frames == 0) {
        r.frames = frames;
        r.diamonds = PlayerController::instance ? PlayerController::instance->currentDiamondAmountInside : 0;
        r.coins = gm->moneyGainedInLevel;
        r.prints = CountPrints(world);
        if (const auto* finish = world.Find<FinishSingleLiner>()) r.score = finish->ReachedPlace();
      }
      if (r.frames > 0) {
        if (gm->winCanvas && gm->winCanvas->activeSelf()) r.result = "won";
        if (gm->failCanvas && gm->failCanvas->activeSelf()) r.result = "failed";
        if (!r.result.empty()) break;
      }
      if (frames >= opts.framesPerLevel && !gaveUp) {
        gaveUp = true;
        if (gm->started) {
          gm->FailGame();  // the level took too long: give up, as a player would
        } else {
          r.frames = frames;
          r.result = "failed";
          world.ReloadScene();  // it never started: there is no fail screen to leave by
          break;
        }
      }
    }
    out << ToJsonLine(r) << "\n" << std::flush;

    // Leave the level by its screen: continue after a win, retry after a failure. The last level
    // too, so that the saved progress goes on from the next one.
    for (long long guard = 0; level && guard < 60LL * 30; ++guard) {
      player.BeforeFrame(world);
      world.Step();
    }
    if (level) {
      err << "facet sim: the level's end screen did not lead on\n";
      return kExitFailed;
    }
  }
  return kExitOk;
}

}  // namespace facet::app

/*
 * Gathers one level's figures by looking at the world after each frame, then writes them as one
 * JSON line. Begin resets the record and takes hold of the gates and offer screens; AfterFrame
 * must then run once per frame, since it counts the frames itself. The level passes through start,
 * finish and end screen: the totals are taken in the single frame where the finish is seen, and
 * the result is filled in once a canvas shows.
 */
#include "app/LevelWatch.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/SingleDoorScript.h"
#include "content/OfferScreens.h"
#include "course/LevelInitilazier.h"
#include "finish/FinishSingleLiner.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/PlayerMiniGameScript.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"

namespace facet::app {

namespace {

// Only root objects are looked at, so a DropObject below another object is not counted.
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
  // A negative balance or score means there is none to report, so its key is left out rather than
  // printed as -1.
  if (r.balance >= 0) line["balance"] = r.balance;
  line["prints"] = r.prints;
  if (r.score >= 0) line["score"] = r.score;
  line["gates_opened"] = r.gatesOpened;
  // Rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
  line["seconds"] = std::round(r.seconds * 100) / 100;
  if (r.hasArena) {
    line["machine_level"] = r.machineLevel;
    line["minigame_diamonds"] = r.minigameDiamonds;
  }
  if (!r.offers.empty()) line["offers"] = r.offers;
  line["fixtures"] = r.fixtures;
  return line.dump();
}

// Fails before touching any field, so after false the watch still holds its earlier state. On
// success everything from the level before is cleared, which lets one watch follow level after
// level.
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
    // A counted gate is skipped from then on, so one that locks and opens again adds nothing.
    if (!door || g.counted) continue;
    if (door->locked) {
      g.seenLocked = true;
    } else if (g.seenLocked) {
      g.counted = true;
      ++r_.gatesOpened;
    }
  }
  // A stored frame count of 0 doubles as "not finished yet", so offers that first show after the
  // finish are not listed.
  if (r_.frames == 0) {
    // The predicate lists an offer as it removes it, so a screen that stays up for many frames is
    // recorded once.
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
  // The finish is `started` falling after it was seen set. Storing the frame count makes r_.frames
  // non-zero, so this block runs once per level. A start at 3.0 s and a finish at 45.5 s give 42.5
  // seconds.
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
  // The canvas may come up some frames after the finish, so it is looked for in every frame from
  // then on. With both canvases active "failed" wins, because it is tested last.
  if (r_.frames > 0) {
    if (gm->winCanvas && gm->winCanvas->activeSelf()) r_.result = "won";
    if (gm->failCanvas && gm->failCanvas->activeSelf()) r_.result = "failed";
    return !r_.result.empty();
  }
  return false;
}

// Fields other than these two keep what Begin and the frames so far gave them.
void LevelWatch::GiveUp(long long frames) {
  r_.frames = frames;
  r_.result = "failed";
}

}  // namespace facet::app

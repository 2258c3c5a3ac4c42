/*
 * Keeps the stack of diamonds on the rollers and reacts to what the vehicle meets on the course.
 * Changes of amount go through AddDiamond, which limits the count, pops slots in or shrinks them
 * out, and then derives the number of rollers from it. The main roller handles the triggers and,
 * while the second roller is open, passes it the count, the hands, the start signal and the final
 * shots. Rays cast down each update keep the zone flags current for other code to read. Entering
 * and leaving the mini-game are mirror images that swap objects, camera view and pipe.
 */
#include "runner/PlayerController.h"

#include "combat/ObjectPooler.h"
#include "finish/FinishSingleLiner.h"
#include "finish/SingleVaril.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/CollectTrigger.h"
#include "minigame/MachineScript.h"
#include "minigame/MiniGameEnterTrigger.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PipeScript.h"
#include "minigame/PlayerMiniGameScript.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Services.h"
#include "runner/CameraFollow.h"
#include "runner/Doubler.h"
#include "runner/PlayerMovement.h"
#include "runner/SingleDiamond.h"
#include "sound/Sounds.h"

namespace facet {

PlayerController* PlayerController::instance = nullptr;

namespace {

constexpr float kPopSeconds = 0.2f;
constexpr float kFinalRaySideStep = 0.45f;
constexpr int kMoneyPickUp = 20;  // coins a money piece on the course is worth

// Null when there is no main camera or it carries no follower, so callers test the result.
CameraFollow* MainCameraFollow(World& world) {
  Camera* camera = world.mainCamera();
  return camera ? camera->GetComponent<CameraFollow>() : nullptr;
}

// Switches a pick-up off where it lies: no more contacts, and it shrinks away.
void TakeAway(World& world, Collider& collider) {
  // Contacts end at once although the object stays in sight for the 0.2 s shrink; otherwise a
  // second touch in that time would count again.
  collider.SetEnabled(false);
  world.tweens().Scale(collider.gameObject(), 0.0f, kPopSeconds);
}

// Without a PlayerMovement the second roller counts as closed.
bool SecondRollerOpen() { return PlayerMovement::instance && PlayerMovement::instance->doubleRoller; }

}  // namespace

void PlayerController::OnCreate() {
  // The second roller leaves the static alone, so code that goes through it reaches the main one.
  if (!isSecondRoller) instance = this;
}

void PlayerController::OnDestroy() {
  // Another main roller may have taken the static over since; clearing it without this test would
  // wipe out the newer one.
  if (instance == this) instance = nullptr;
}

void PlayerController::OnStart() {
  RecordSlots();
  if (!isSecondRoller) {
    // The stack starts from one diamond and the saved amount comes on top, so a saved 4 starts the
    // run with 5. StartFillsDrum relies on the same sum.
    currentDiamondAmountInside = 1;
    currentWidth = 1;
    SetPowerStart();
    AddDiamond(keys::StartDiamondAmount.Get(*world().services().prefs), nullptr, false);
    SetPipeOn(true);
    // On a course without an arena there is nothing to feed: the pipe stays out of the view.
    if (GameObject* p = pipe.get(); p && world().FindAll<MiniGameScript>().empty()) p->SetActive(false);
  }
  SetHands();
}

// The slots are the diamonds' places as authored. The second roller may be laid out by the main
// stack in the frame it opens, before its own start step, so the first lay-out records them too.
void PlayerController::RecordSlots() {
  if (slotsRecorded_) return;
  slotsRecorded_ = true;
  diamondPositions.clear();
  diamondAngles.clear();
  for (const Ref<GameObject>& d : diamondsInside) {
    // A missing diamond still gets an entry, which keeps both lists in step with diamondsInside,
    // so one index serves all three.
    diamondPositions.push_back(d ? d->localPosition() : Vec3{});
    diamondAngles.push_back(d ? d->localEulerAngles() : Vec3{});
  }
}

void PlayerController::PlaceSlots() {
  for (int i = 0; i < currentDiamondAmountInside && i < slotCount(); ++i) {
    if (GameObject* d = diamondsInside[static_cast<std::size_t>(i)].get()) {
      d->SetLocalPosition(diamondPositions[static_cast<std::size_t>(i)]);
      d->SetLocalEulerAngles(diamondAngles[static_cast<std::size_t>(i)]);
    }
  }
}

void PlayerController::AddDiamond(int addAmounter, const Material* mat, bool fromMiniGame) {
  // Must come before anything below moves a diamond, or a shifted place would be recorded as the
  // authored one.
  RecordSlots();
  TweenSystem& tweens = world().tweens();
  const int slots = slotCount();
  // The sum saturates, so a huge amount cannot wrap round to a negative count. It is then held
  // between one and the number of slots: 3 diamonds less 10 leaves 1.
  int count = keys::SaturatedSum(currentDiamondAmountInside, addAmounter);
  if (count > slots) {
    count = slots;
  } else if (count <= 0) {
    count = 1;
  }
  currentDiamondAmountInside = count;

  const Vec3 full = Vec3::One() * kDiamondScale;
  for (int i = 0; i < slots; ++i) {
    GameObject* d = diamondsInside[static_cast<std::size_t>(i)].get();
    if (!d) continue;
    auto* diamond = d->GetComponent<SingleDiamond>();
    if (i < count) {
      if (diamond) diamond->active = true;
      const Vec3 gap = d->localScale() - full;
      // The test compares the squared distance from full size, so 1e-10 means a difference of
      // about 0.00001. Diamonds already at full size do not pop again when the count changes,
      // while one caught partway through a pop or a shrink starts over from zero.
      if (Dot(gap, gap) >= 1e-10f) {
        d->SetActive(true);
        // A shrink still under way would go on fighting the new pop and switch the diamond off at
        // its end.
        tweens.Kill(*d);
        d->SetLocalScale(Vec3::Zero());
        tweens.Scale(*d, full, kPopSeconds);
        d->SetLocalPosition(diamondPositions[static_cast<std::size_t>(i)]);
        d->SetLocalEulerAngles(diamondAngles[static_cast<std::size_t>(i)]);
      } else if (tweens.IsTweening(*d)) {
        // Hidden and shown again in one frame (two gates at once): its shrink has not begun to
        // change the scale, so call it off, or it would switch off a counted diamond.
        tweens.Kill(*d);
      }
    } else {
      // One that was never on show (a roller that just opened holds every slot at full size)
      // goes at once: a shrink would show all of them for a moment.
      const bool onShow = (diamond && diamond->active) || tweens.IsTweening(*d);
      // The show test above has to come first: it asks whether a tween is running and whether the
      // diamond was active, and these two lines change both answers.
      tweens.Kill(*d);
      if (diamond) diamond->active = false;
      if (!onShow) {
        d->SetLocalScale(Vec3::Zero());
        d->SetActive(false);
        continue;
      }
      // The callback runs 0.2 s later, when the diamond may be gone, so it holds a handle and
      // looks the object up again.
      Ref<GameObject> handle(d);
      tweens.Scale(*d, 0.0f, kPopSeconds).OnComplete([handle] {
        if (GameObject* o = handle.get()) o->SetActive(false);
      });
    }
  }
  if (fromMiniGame && count > 0 && mat) {
    // The newest diamond is the last one shown, at index count - 1; only that one takes the look
    // of the stone from the mini-game.
    if (GameObject* last = diamondsInside[static_cast<std::size_t>(count - 1)].get()) {
      if (auto* diamond = last->GetComponent<SingleDiamond>()) diamond->SetMat(*mat);
    }
  }

  // Shown diamonds are held on their slots for a second while they pop.
  Ref<PlayerController> self(this);
  tweens.Float(TweenTarget(this), 0, 1, 1.0f, [self](float) {
    if (PlayerController* p = self.get()) p->PlaceSlots();
  });

  // Integer division, so a roller must be full before the next opens: 1 to kDiamondsPerRoller
  // diamonds need one roller, and one more needs two.
  currentWidth = 1 + (count - 1) / kDiamondsPerRoller;
  if (!isSecondRoller && SecondRollerOpen()) {
    // Passes the limited total, not the amount added, so the second roller copies the main count
    // and cannot drift from it. The isSecondRoller test stops the call from going round again.
    if (PlayerController* second = secondRoller.get()) second->SetSecondDiamonds(count);
  }
  SetWidth();
}

int PlayerController::VisibleDiamondModels() const {
  int n = 0;
  for (const Ref<GameObject>& d : diamondsInside) {
    const GameObject* o = d.get();
    if (!o || !o->activeInHierarchy()) continue;
    for (const MeshRenderer* r : o->GetComponentsInChildren<MeshRenderer>()) {
      if (r->enabled()) {
        ++n;
        // A diamond with several enabled renderers still counts once.
        break;
      }
    }
  }
  return n;
}

void PlayerController::SetWidth() {
  TweenSystem& tweens = world().tweens();
  for (std::size_t k = 0; k < rollersInside.size(); ++k) {
    GameObject* roller = rollersInside[k].get();
    if (!roller) continue;
    if (static_cast<int>(k) < currentWidth) {
      // Only a roller that was off pops in; one already showing is not restarted each time the
      // count changes.
      if (!roller->activeInHierarchy()) {
        roller->SetActive(true);
        tweens.Kill(*roller);
        roller->SetLocalScale(Vec3::Zero());
        tweens.Scale(*roller, 1.0f, kPopSeconds);
      }
    } else {
      // Surplus rollers vanish at once, without the shrink the diamonds get.
      roller->SetActive(false);
    }
  }
  GameObject* head = rollerHead.get();
  // The width counts from one and the positions from zero, so a width of 1 uses entry 0. A width
  // with no entry leaves the head where it is.
  const int last = currentWidth - 1;
  if (head && last >= 0 && static_cast<std::size_t>(last) < rollerHeadPositionZ.size()) {
    Vec3 p = head->localPosition();
    p.z = rollerHeadPositionZ[static_cast<std::size_t>(last)];
    head->SetLocalPosition(p);
  }
}

void PlayerController::CountUpgradeFromUI() {
  AddDiamond(1, nullptr, false);
  PrefsStore& prefs = *world().services().prefs;
  // Raises the saved start as well as the present stack, so the upgrade carries over to the next
  // run.
  keys::StartDiamondAmount.Add(prefs, 1);
}

void PlayerController::PowerUpgradeFromUI() {
  PrefsStore& prefs = *world().services().prefs;
  keys::Power.Set(prefs, keys::Power.Get(prefs) + 0.1f);
  // Read back from the store, so the power in use is the value that was saved.
  power = keys::Power.Get(prefs);
}

bool PlayerController::StartFillsDrum() const {
  // The 1 is the diamond every run starts with: with 10 slots, a saved 9 already fills the drum.
  return keys::SaturatedSum(1, keys::StartDiamondAmount.Get(*world().services().prefs)) >= slotCount();
}

void PlayerController::SetPowerStart() { power = keys::Power.GetOrStart(*world().services().prefs); }

void PlayerController::SetHands() {
  const int hand = keys::CurrentHandNumber.Get(*world().services().prefs);
  // At most one hand ends up active; a number outside the list hides them all.
  for (std::size_t i = 0; i < handsInside.size(); ++i) SetActive(handsInside[i], static_cast<int>(i) == hand);
  // The left glove follows: its variants, one per hand number, are the left hand's children.
  if (GameObject* left = leftHand.get()) {
    const std::vector<GameObject*> gloves = left->children();
    for (std::size_t i = 0; i < gloves.size(); ++i) gloves[i]->SetActive(static_cast<int>(i) == hand);
  }
  if (!isSecondRoller && SecondRollerOpen()) {
    if (PlayerController* second = secondRoller.get()) second->SetHands();
  }
}

void PlayerController::StartDiamonds() {
  for (const Ref<GameObject>& d : diamondsInside) {
    // Raises the flag on hidden diamonds too, so one that pops in later in the run already has it.
    if (auto* diamond = d ? d->GetComponent<SingleDiamond>() : nullptr) diamond->gameStarted = true;
  }
  if (!isSecondRoller && SecondRollerOpen()) {
    if (PlayerController* second = secondRoller.get()) second->StartDiamonds();
  }
}

void PlayerController::SetSecondDiamonds(int diamondAmounter) {
  // The count is set outright, and the AddDiamond call with 0 at the end then applies the limits
  // and lays the stack out.
  currentDiamondAmountInside = diamondAmounter;
  const PlayerController* main = instance;
  if (main && !main->diamondsInside.empty()) {
    GameObject* first = main->diamondsInside.front().get();
    auto* diamond = first ? first->GetComponent<SingleDiamond>() : nullptr;
    // The second roller may open after StartDiamonds has run, so it would have missed that signal.
    // The main stack's first diamond tells whether the run has begun.
    if (diamond && diamond->gameStarted) {
      for (const Ref<GameObject>& d : diamondsInside) {
        if (auto* own = d ? d->GetComponent<SingleDiamond>() : nullptr) own->gameStarted = true;
      }
    }
  }
  AddDiamond(0, nullptr, false);
}

void PlayerController::OnUpdate() { CastGroundRays(); }

void PlayerController::CastGroundRays() {
  Physics& physics = world().physics();
  const Vec3 from = gameObject().position();
  RaycastHit hit;
  cantPress = physics.Raycast(from, Vec3::Down(), Physics::kUnlimited, basilamazAlani, hit);

  if (!physics.Raycast(from, Vec3::Down(), Physics::kUnlimited, multiplierZone, hit)) {
    // Both flags fall together once no zone lies below.
    multiplying = false;
    reverseMultiplying = false;
  } else if (hit.collider->gameObject().CompareTag("MultiplierZone")) {
    multiplying = true;
  } else {
    reverseMultiplying = true;
  }

  if (physics.Raycast(from, Vec3::Down(), Physics::kUnlimited, doublerLayer, hit)) {
    // The doubler is remembered on the first hit, so doubling is raised once per visit. If other
    // code lowers it while db is still set, it stays down until the vehicle has left and come back
    // over one.
    if (!db) {
      db = hit.collider->gameObject().GetComponentInParent<Doubler>();
      doubling = true;
    }
  } else if (db) {
    doubling = false;
    db = nullptr;
  }
}

void PlayerController::OnTriggerEnter(Collider& other) {
  // The main roller alone reacts, so a pick-up touched by both rollers is not counted twice.
  if (isSecondRoller) return;
  GameObject& o = other.gameObject();
  World& w = world();
  if (o.CompareTag("MiniGameEnterTrigger")) {
    if (MiniGameScript* arena = o.GetComponentInParent<MiniGameScript>()) {
      if (auto* polishing = GetComponent<PlayerMiniGameScript>())
        polishing->totalAmounter = arena->totalDiamondAmounter;
      const auto* entry = o.GetComponent<MiniGameEnterTrigger>();
      const MachineScript* machine = entry ? entry->mgs.get() : nullptr;
      // An entry that names no machine uses level 0.
      MiniGameEntered(machine ? machine->level : 0, arena);
      arena->CloseObjects();
    }
  } else if (o.CompareTag("Finish")) {
    if (CameraFollow* follow = MainCameraFollow(w)) follow->SetValues(2);
  } else if (o.CompareTag("MiniGameExitTrigger")) {
    MiniGameFinished();
  } else if (o.CompareTag("FinalVaril")) {
    // Switched off before the win is reported, so this barrel's trigger cannot report it again.
    other.SetEnabled(false);
    log::Info("Finisher{}", o.name());
    if (const auto* barrel = o.GetComponentInParent<SingleVaril>()) {
      // Every finish line in the world gets the number of the barrel reached.
      for (FinishSingleLiner* line : w.FindAll<FinishSingleLiner>()) line->SetHighScore(barrel->zNumber);
    }
    if (GameManager::instance) GameManager::instance->WinGame();
  } else if (o.CompareTag("Money")) {
    TakeAway(w, other);
    sound::Play(w, sound::Sfx::Money);
    if (ObjectPooler::instance) {
      if (GameObject* blast =
              ObjectPooler::instance->SpawnFromPool("MoneyBlast", o.position(), Quat::Identity())) {
        if (auto* effect = blast->GetComponent<ParticleEffect>()) effect->Play();
      }
    }
    if (GameManager::instance) {
      // The coins count toward the payout and rise as a label; the balance waits for the payout.
      GameManager::instance->InstNewMoney(o.position(), 0, kMoneyPickUp);
      GameManager::instance->RefreshCoinText();
    }
  } else if (o.CompareTag("DoubleShootDoor")) {
    w.tweens().Scale(o, 0.0f, kPopSeconds);
    // The door stops taking contacts at once, while its shrink still runs.
    other.SetEnabled(false);
    if (PlayerMovement::instance) PlayerMovement::instance->OpenSeconRoller();
  } else if (o.CompareTag("InGameVarilReward")) {
    if (ObjectPooler::instance) {
      ObjectPooler::instance->SpawnFromPool("KutuOpenParticle", o.position(), Quat::Identity());
    }
    if (GameObject* effect = inGameRwParticle.get()) {
      effect->SetActive(true);
      for (ParticleEffect* p : effect->GetComponentsInChildren<ParticleEffect>()) p->Play();
    }
    if (GameManager::instance) GameManager::instance->SetInGameRwCanvaser();
    TakeAway(w, other);
    // Set before the timer starts; CloseInGameReward takes it back once the configured time is
    // over.
    multiplyRewarding = true;
    Run(CloseInGameReward());
  }
}

Sequence PlayerController::CloseInGameReward() {
  co_await Wait{keys::InGameVarilTime.Get(*world().services().remoteConfig)};
  multiplyRewarding = false;
  if (GameObject* effect = inGameRwParticle.get()) {
    effect->SetActive(false);
    for (ParticleEffect* p : effect->GetComponentsInChildren<ParticleEffect>(true)) p->Stop();
  }
}

void PlayerController::MiniGameEntered(int level, MiniGameScript* megeam) {
  SetActive(leftHand, false);
  if (auto* movement = GetComponent<PlayerMovement>()) movement->SetMiniGameValues();
  if (CameraFollow* follow = MainCameraFollow(world())) follow->SetValues(1);
  if (GameObject* p = pipe.get()) world().tweens().Scale(*p, 0.0f, kPopSeconds);
  // The tween only shrinks the pipe from sight over 0.2 s; this is what stops its intake at once.
  SetPipeOn(false);
  SetActive(mainObject, false);
  SetActive(miniGameObjects, true);
  if (auto* polishing = GetComponent<PlayerMiniGameScript>()) polishing->SetMachine(level, megeam);
  if (SecondRollerOpen()) {
    // Deactivates the whole second roller, not just its models; MiniGameFinished brings it back
    // under the same condition.
    if (PlayerController* second = secondRoller.get()) second->gameObject().SetActive(false);
    SetActive(secondHands, false);
  }
}

void PlayerController::MiniGameFinished() {
  if (PlayerMiniGameScript::instance) PlayerMiniGameScript::instance->ExitMiniGame();
  if (GameManager::instance) GameManager::instance->MiniGameExitted();
  SetActive(leftHand, true);
  if (auto* movement = GetComponent<PlayerMovement>()) movement->SetRunnerGameValues();
  const bool finished = PlayerMovement::instance && PlayerMovement::instance->finishLinePassed;
  // Past the finish line the camera belongs to the finish view, so the runner view is not asked
  // for.
  if (!finished) {
    if (CameraFollow* follow = MainCameraFollow(world())) follow->SetValues(0);
  }
  if (GameObject* p = pipe.get()) world().tweens().Scale(*p, kPipeScale, kPopSeconds);
  if (auto* feed = pipe ? pipe->GetComponent<PipeScript>() : nullptr) feed->SetPoses();
  SetPipeOn(true);
  SetActive(mainObject, true);
  SetActive(miniGameObjects, false);
  for (const Ref<GameObject>& d : diamondsInside) {
    // Turns the collider of every diamond back on, hidden ones included, so none stays off after
    // the arena.
    if (auto* c = d ? d->GetComponent<Collider>() : nullptr) c->SetEnabled(true);
  }
  if (SecondRollerOpen()) {
    if (PlayerController* second = secondRoller.get()) second->gameObject().SetActive(true);
    SetActive(secondHands, true);
  }
}

// The pipe follows the vehicle and its intake takes bodies in only while it is on.
void PlayerController::SetPipeOn(bool on) {
  auto* feed = pipe ? pipe->GetComponent<PipeScript>() : nullptr;
  if (!feed) return;
  feed->active = on;
  // The pipe and its intake have separate flags, and both must change together, or bodies could
  // still be taken in by a pipe that is off.
  if (CollectTrigger* intake = feed->ct.get()) intake->active = on;
}

void PlayerController::FinalShooter() {
  // Before the game has started no ray is cast.
  if (GameManager::Started()) {
    log::Info("FinlShotCalled");
    Physics& physics = world().physics();
    const Vec3 from = gameObject().position();
    RaycastHit hit;
    bool found = physics.Raycast(from, Vec3::Forward(), Physics::kUnlimited, finalLayer, hit);
    if (found) {
      log::Info("FinalRaycastOnLayer");
    } else {
      // A second try 0.45 to the side, made only when the straight ray misses. One call therefore
      // hits at most one barrel per roller, and the straight ray has priority.
      found = physics.Raycast(from + Vec3{kFinalRaySideStep, 0, 0}, Vec3::Forward(), Physics::kUnlimited,
                              finalLayer, hit);
    }
    if (found) {
      log::Info("FinalRaycastOnHit");
      if (auto* barrel = hit.collider->gameObject().GetComponent<SingleVaril>()) barrel->GetHit();
    }
  }
  if (!isSecondRoller && SecondRollerOpen()) {
    // The second roller casts from its own position and makes the same started test itself.
    if (PlayerController* second = secondRoller.get()) second->FinalShooter();
  }
}

}  // namespace facet

/*
 * Runs a gate from its lock to the drive through it. Bullets arrive through OnTriggerEnter and
 * other hits through GetHit; both lead to LockHit while the gate is locked and to IncreaseAmount
 * or nothing once it is open. SetDoorProperties redraws colours and labels from locked and amount,
 * and also starts the unfolding of a closed gate. Several tweens and sequences work on the same
 * objects, and the flags closed, shaking and locked keep them apart.
 */
#include "combat/SingleDoorScript.h"

#include <algorithm>
#include <cmath>

#include "combat/IncreaserPrefab.h"
#include "level/Keys.h"
#include "level/LevelInPlay.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/TextFormat.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"
#include "runner/PlayerController.h"
#include "sound/Sounds.h"

namespace facet {
namespace {

constexpr float kTween = 0.2f;
constexpr float kShakeStep = 0.1f;
constexpr float kSweepSeconds = 1;
constexpr Vec3 kFolded{0, 0, 2};  // the gate head's scale while its face is folded away

// Entry i of a colour list, the last entry for a short list; false for an empty one.
bool ColorAt(const std::vector<Color>& list, int i, Color& out) {
  if (list.empty()) return false;
  out = list[std::min(static_cast<std::size_t>(i), list.size() - 1)];
  return true;
}

void SetLocalZ(GameObject& o, float z) {
  Vec3 p = o.localPosition();
  p.z = z;
  o.SetLocalPosition(p);
}

// The worth of one hit on a lock: the main stack's power.
float HitPower() { return PlayerController::instance ? PlayerController::instance->power : 1.0f; }

}  // namespace

int SingleDoorScript::ColorIndex() const {
  if (locked) return 2;
  return amount < 0 ? 1 : 0;
}

// The lock gets its final strength before SetUpTriangle derives the step from it, and locked is
// set before the first drawing. With both multipliers at 0.4, a lock of 5, levels 2 and 3 and a
// coefficient of 1.5 give (5 + 0.8 + 1.2) x 1.5 = 10.5.
void SingleDoorScript::OnStart() {
  GameObject& self = gameObject();
  if (pervaneDoor && pervaneObject) pervaneStartScale = pervaneObject->localScale();
  if (movingDoor) {
    startX = self.position().x;
    sweep_ = Run(MoveDoor());
  }
  if (lockPower > 0) {
    Services& services = world().services();
    const RemoteConfig& remote = *services.remoteConfig;
    lockPower += keys::CountUpgradeIncreaseMultiplier.Get(remote) *
                 static_cast<float>(keys::CountLevel.Get(*services.prefs));
    lockPower += keys::PowerUpgradeIncreaseMultiplier.Get(remote) *
                 static_cast<float>(keys::PowerLevel.Get(*services.prefs));
    if (!climberDoor && LevelInPlay::instance) lockPower *= LevelInPlay::instance->doorCoef;
    SetUpTriangle();
    locked = true;
  } else if (lockTriangle) {
    if (GameObject* bar = lockTriangle->parent()) bar->SetActive(false);
  }
  startScale = self.localScale();
  SetDoorProperties();
}

void SingleDoorScript::PlaceTriangle(float x) {
  if (!lockTriangle) return;
  Vec3 p = lockTriangle->localPosition();
  p.x = x;
  lockTriangle->SetLocalPosition(p);
}

// The bar has max(lockPower, 10) steps; a weaker lock starts (10 - lockPower) steps along.
void SingleDoorScript::SetUpTriangle() {
  // On a bar from 0 to 1, a lock of 4 gives steps of 0.1 and a start at 0.6, so four hits end at
  // 1. A lock of 20 gives steps of 0.05 and starts at 0.
  triangleXMoveAmount = (trianglePositions.y - trianglePositions.x) / std::max(lockPower, 10.0f);
  currentTrianglePosition = trianglePositions.x;
  PlaceTriangle(currentTrianglePosition);
  if (lockPower <= 10) currentTrianglePosition += (10 - lockPower) * triangleXMoveAmount;
  PlaceTriangle(currentTrianglePosition);
}

void SingleDoorScript::SetDoorProperties() {
  const int i = ColorIndex();
  Color c;
  if (ColorAt(doorMaterialColors, i, c)) {
    for (const Ref<MeshRenderer>& r : doorRenderers) {
      if (MeshRenderer* renderer = r.get()) renderer->material.color = c;
    }
  }
  if (doorRenderer && ColorAt(doorSpriteColors, i, c)) doorRenderer->color = c;
  if (doorRendererBottom && ColorAt(doorSpriteColorsBottomer, i, c)) doorRendererBottom->color = c;

  TextLabel* type = typeText.get();
  TextLabel* number = amountText.get();
  // A width gate keeps whatever kind label its template gave it.
  if (type && _doorType == DoorType::FirePower) type->text = "Power";
  if (type && _doorType == DoorType::Amount) type->text = "Count";
  if (number) number->text = FormatGateNumber(amount);
  // Comes after the plain texts so that it can replace them; once the gate is unlocked, those
  // texts stand and only the font size has to be put back.
  if (questionMarkedDoor && locked) {
    if (type) type->text.clear();
    if (number) {
      number->text = "?";
      number->fontSize = kQuestionFontSize;
    }
  } else if (number) {
    number->fontSize = kNumberFontSize;
  }

  if (!closedDoor || !gateHead) return;
  TweenSystem& tweens = world().tweens();
  GameObject& head = *gateHead;
  if (locked) {
    head.SetLocalScale(kFolded);
    if (type) type->text.clear();
    if (number) number->text.clear();
    if (lockCanvas) SetLocalZ(*lockCanvas, kLockZClosed);
    return;
  }
  // The exact scale set by the locked branch marks a head that still waits to unfold. A head that
  // was never folded, or is already moving, is left alone.
  if (head.localScale() != kFolded) return;
  if (climberDoor) {
    // The face stays folded: the ramp is what opens.
    if (lockCanvas) tweens.Scale(*lockCanvas, 0.0f, kTween);
    if (ic) ic->Rot();
    // This head stays at kFolded, so later redraws of the open gate come here too and clear the
    // texts written above.
    if (type) type->text.clear();
    if (number) number->text.clear();
    return;
  }
  tweens.Scale(head, Vec3::One(), kTween);
  if (lockCanvas && lockCanvas->localPosition().z == kLockZClosed) {
    tweens.LocalMove(*lockCanvas, Axis::Z, kLockZOpen, kTween);
  }
  // Later redraws now return at the closedDoor check, so the unfolding starts only once.
  closedDoor = false;
}

void SingleDoorScript::GetHit() {
  if (locked) {
    LockHit();
  } else if (!climberDoor) {
    IncreaseAmount();
  }
}

void SingleDoorScript::LockHit() {
  Run(ShakeLockCanvas());
  sound::Play(world(), sound::Sfx::LockDrain);
  // The player's power drains the lock but does not lengthen the marker's step: at power 2 a lock
  // of 20 opens after 10 hits, with its marker halfway. Power beyond what the lock had left is not
  // added to amount.
  lockPower -= HitPower();
  // The target is summed here rather than read from the marker, so that a hit cutting short the
  // last slide loses no distance.
  currentTrianglePosition += triangleXMoveAmount;
  TweenSystem& tweens = world().tweens();
  if (lockTriangle) {
    tweens.Kill(*lockTriangle);
    tweens.LocalMove(*lockTriangle, Axis::X, currentTrianglePosition, kTween);
  }
  if (lockPower <= 0) {
    if (lockCanvas) {
      // Ends the shake's running tween before the shrink; ShakeLockCanvas finds locked false after
      // its next wait and starts no more.
      tweens.Kill(*lockCanvas);
      tweens.Scale(*lockCanvas, 0.0f, kTween);
    }
    locked = false;
    sound::Play(world(), sound::Sfx::LockOpen);
    SetDoorProperties();
  }
}

void SingleDoorScript::IncreaseAmount() {
  amount += 1;
  sound::Play(world(), sound::Sfx::GateHit, amount);
  SetDoorProperties();
  if (!shaking) {
    shaking = true;
    Run(Shake());
  }
}

// Lays the bar out again for what is left: 8 left of 20, with a multiplier of 2, becomes a fresh
// bar of 16 steps. An opened lock stands at 0 or below, and a positive multiplier keeps it open.
void SingleDoorScript::IncreaseLockPower() {
  if (difIncreased) return;
  lockPower *= keys::DoubleShotIncreaseMultiplierDoor.Get(*world().services().remoteConfig);
  SetUpTriangle();
  if (lockPower > 0) locked = true;
  difIncreased = true;
}

void SingleDoorScript::Shrink() {
  if (shrinked) return;
  TweenSystem& tweens = world().tweens();
  if (gateHead) tweens.Scale(*gateHead, Axis::Z, 0.6f, kTween);
  if (typeText) tweens.LocalMove(typeText->gameObject(), Axis::Z, 0.00866f, kTween);
  if (lockCanvas) tweens.LocalMove(*lockCanvas, Axis::Z, 0.01127f, kTween);
  if (amountText) tweens.LocalMove(amountText->gameObject(), Axis::Z, 0.00342f, kTween);
  shrinked = true;
}

void SingleDoorScript::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (o.CompareTag("Bullet")) {
    if (locked) {
      LockHit();
    } else {
      IncreaseAmount();  // an open climber gate counts bullets too
    }
    // The spent bullet is not deactivated here, so it is made unable to hit again and shrunk out
    // of sight; ShootingScript::Shoot reverses both.
    other.SetEnabled(false);
    o.SetLocalScale(Vec3::Zero());
    return;
  }
  if (!o.CompareTag("Player") || climberDoor) return;
  if (auto* own = GetComponent<Collider>()) own->SetEnabled(false);
  if (locked) {
    log::Info("DoorEnteredLocked");
    return;
  }
  GameObject& self = gameObject();
  TweenSystem& tweens = world().tweens();
  // Three things could disturb the collapse: tweens running on the gate, the sweep and the shake.
  // The tweens are killed, the sweep's sequence is stopped, and closed keeps Shake from scaling
  // the gate back.
  tweens.Kill(self);
  if (sweep_) StopSequence(sweep_);  // nothing left to sweep
  closed = true;
  tweens.Scale(self, Axis::X, 0.0f, kTween).OnComplete([&self] { self.SetLocalScale(Vec3::Zero()); });
  if (_doorType != DoorType::Width) {
    sound::Play(world(), amount < 0                         ? sound::Sfx::WrongGate
                         : _doorType == DoorType::FirePower ? sound::Sfx::PowerGate
                                                            : sound::Sfx::CountGate);
  }
  if (PlayerController* stack = PlayerController::instance) {
    switch (_doorType) {
      case DoorType::FirePower: stack->PowerUpgrader(amount); break;
      // Diamonds are counted whole, cut towards zero: 2.7 passes 2 and -2.7 passes -2. The power
      // gate above passes its fraction on.
      case DoorType::Amount: stack->AddDiamond(static_cast<int>(std::trunc(amount)), nullptr, false); break;
      case DoorType::Width: break;
    }
  }
  log::Info("DoorEnteredNotLocked");
}

// Swings between startX and its mirror image across the centre line, for the gate's lifetime.
Sequence SingleDoorScript::MoveDoor() {
  TweenSystem& tweens = world().tweens();
  GameObject& self = gameObject();
  for (;;) {
    tweens.Move(self, Axis::X, -startX, kSweepSeconds);
    // Waits one frame's time longer than the move takes, so that it can end before the way back
    // starts.
    co_await Wait{DeltaTime() + kSweepSeconds};
    tweens.Move(self, Axis::X, startX, kSweepSeconds);
    co_await Wait{DeltaTime() + kSweepSeconds};
  }
}

Sequence SingleDoorScript::ShakeLockCanvas() {
  TweenSystem& tweens = world().tweens();
  if (!lockCanvas) co_return;
  tweens.Rotate(*lockCanvas, {0, 0, 3}, kShakeStep);
  co_await Wait{kShakeStep};
  // Both conditions are checked again after each wait, as the lock may have opened or the canvas
  // gone meanwhile.
  if (locked && lockCanvas) tweens.Rotate(*lockCanvas, {0, 0, -3}, kShakeStep);
  co_await Wait{kShakeStep};
  if (locked && lockCanvas) tweens.Rotate(*lockCanvas, {0, 0, 0}, kShakeStep);
}

Sequence SingleDoorScript::Shake() {
  TweenSystem& tweens = world().tweens();
  GameObject& self = gameObject();
  GameObject* number = amountText ? &amountText->gameObject() : nullptr;
  if (!closed) {
    if (number) {
      tweens.Scale(*number, 1.1f, kShakeStep);
      tweens.Rotate(*number, {0, 0, 5}, kShakeStep);
    }
    // The targets are multiples of startScale, not of the current scale, so repeated shakes do not
    // add up.
    tweens.Scale(self, Axis::Y, startScale.y * 1.1f, kShakeStep);
    tweens.Scale(self, Axis::X, startScale.x * 1.05f, kShakeStep);
  }
  if (pervaneDoor && pervaneObject) tweens.Scale(*pervaneObject, pervaneStartScale * 1.1f, kShakeStep);
  co_await Wait{DeltaTime() + kShakeStep};
  number = amountText ? &amountText->gameObject() : nullptr;
  if (!closed) {
    if (number) tweens.Rotate(*number, {0, 0, -5}, kShakeStep);
    tweens.Scale(self, Axis::Y, startScale.y, kShakeStep);
    tweens.Scale(self, Axis::X, startScale.x, kShakeStep);
  }
  if (pervaneDoor && pervaneObject) tweens.Scale(*pervaneObject, pervaneStartScale, kShakeStep);
  co_await Wait{DeltaTime() + kShakeStep};
  number = amountText ? &amountText->gameObject() : nullptr;
  if (!closed && number) tweens.Rotate(*number, {0, 0, 0}, kShakeStep);
  shaking = false;
}

}  // namespace facet

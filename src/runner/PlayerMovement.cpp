/*
 * Carries the vehicle through a run, one frame at a time. Once the game has started, each update
 * steers from the finger, moves forward and spins the drum, then applies a climb and any propeller
 * drift. The trigger handlers do little themselves: they set speeds and flags such as increasing
 * and onPervaneZone, which the next update acts on. A knock-back is a timed sequence beside the
 * updates, and its jumping flag holds the forward move off meanwhile. Other classes reach the main
 * vehicle through the static instance and read putY from it.
 */
#include "runner/PlayerMovement.h"

#include <algorithm>

#include "combat/InGamePropeller.h"
#include "combat/SingleDoorScript.h"
#include "finish/FinishSingleLiner.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/MachineScript.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "runner/CameraFollow.h"
#include "runner/PlayerController.h"
#include "sound/Sounds.h"

namespace facet {

PlayerMovement* PlayerMovement::instance = nullptr;

namespace {

// Height of the vehicle's origin above a climbing surface.
constexpr float kClimbHeight = 0.6262138f;

}  // namespace

void PlayerMovement::OnCreate() {
  if (!isSecondRoller) {
    instance = this;
    mainCam = world().mainCamera();
    if (mainCam) _camFollow = mainCam->GetComponent<CameraFollow>();
    SetRunnerGameValues();
  }
  startY = gameObject().position().y;
}

// The second roller's component also ends here, so the check keeps it from clearing the main
// runner's instance.
void PlayerMovement::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// An index past the list leaves the current profile in force where the assert does not stop the
// program.
void PlayerMovement::TakeProfile(std::size_t index) {
  FACET_ASSERT(index < _movementList.size() && "the scene gives both movement profiles");
  if (index >= _movementList.size()) return;
  const MovementValues& m = _movementList[index];
  forwardMovementSpeed = m.Speed;
  sensitivity = m.Sensitivity;
  xClamp = m.clamp;
}

// onMiniGame is cleared first because OpenSeconRoller looks at it: still set, the postponed
// opening would only be postponed again.
void PlayerMovement::SetRunnerGameValues() {
  onMiniGame = false;
  if (openAfterMiniGame) OpenSeconRoller();
  TakeProfile(0);
}

void PlayerMovement::SetMiniGameValues() {
  onMiniGame = true;
  TakeProfile(1);
}

// During the mini-game only the roller itself waits, until SetRunnerGameValues calls this again.
// The raises at the end run on both calls, so they rely on being applied once.
void PlayerMovement::OpenSeconRoller() {
  if (onMiniGame) {
    openAfterMiniGame = true;
  } else {
    doubleRoller = true;
    if (GameObject* second = secondRoller.get()) second->SetActive(true);
    if (PlayerController::instance) PlayerController::instance->AddDiamond(0, nullptr, false);
  }
  // Each applies its raise once per level.
  for (SingleDoorScript* door : world().FindAll<SingleDoorScript>()) door->IncreaseLockPower();
  for (MachineScript* machine : world().FindAll<MachineScript>()) machine->IncreaseDifficulty();
  for (FinishSingleLiner* line : world().FindAll<FinishSingleLiner>()) line->DoubleShotOpened();
}

// Gives the finger as a fraction of the screen, which makes the drag independent of resolution.
Vec2 PlayerMovement::PointerViewport() const {
  const Input& input = world().input();
  if (mainCam) {
    Vec2 p = input.PointerPosition();
    Vec3 v = mainCam->ScreenToViewportPoint({p.x, p.y, 0});
    return {v.x, v.y};
  }
  return input.PointerViewport();
}

void PlayerMovement::OnUpdate() {
  if (isSecondRoller) return;
  // The camera may not exist yet at creation, so the lookup is repeated until it succeeds.
  if (!mainCam) {
    mainCam = world().mainCamera();
    if (mainCam && !_camFollow) _camFollow = mainCam->GetComponent<CameraFollow>();
  }
  if (world().input().KeyDown(Key::D)) OpenSeconRoller();
  if (!GameManager::Started()) return;

  const float dt = DeltaTime();
  Drag(dt);
  if (!jumping) MoveForward(dt);
  if (increasing) Climb(dt);
  RaycastHit hit;
  // Found after MoveForward has run, so the slower pace on propeller ground begins one frame
  // later.
  onPervane = world().physics().Raycast(gameObject().position(), Vec3::Down(), Physics::kUnlimited,
                                        pervaneLayer, hit);
  if (onPervaneZone) PervaneDrift(dt);
}

void PlayerMovement::Drag(float dt) {
  const Input& input = world().input();
  GameObject& self = gameObject();
  if (input.PointerDown()) {
    firstMousePos = PointerViewport();
    // Taken afresh at each touch, because drift and leaning can move the vehicle while no finger
    // steers it.
    xPosition = self.position().x;
    clicked = true;
  } else if (input.PointerHeld() && clicked) {
    secondMousePos = PointerViewport();
    const float dx = secondMousePos.x - firstMousePos.x;
    // With the default profile a quarter-screen drag adds 0.25 * 6 = 1.5 units; from x = 1 that
    // gives 2.5, clamped to 2.2.
    xPosition = std::clamp(xPosition + dx * sensitivity, xClamp.x, xClamp.y);
    Vec3 p = self.position();
    self.SetPosition({xPosition, p.y, p.z});
    // The look direction pairs this frame's sideways and forward travel, so equal amounts aim at
    // 45 degrees. It uses the unclamped drag, so the vehicle still leans when held against a
    // bound.
    Quat look =
        Quat::LookRotation({dx * sensitivity * 0.5f, 0, forwardMovementSpeed * dt * 0.5f}, Vec3::Up());
    self.SetRotation(Nlerp(self.rotation(), look, 5 * dt));
    // The next frame measures from here; otherwise the same travel would be added again.
    firstMousePos = secondMousePos;
  } else if (input.PointerUp()) {
    clicked = false;
  }
  if (!clicked) self.SetRotation(Nlerp(self.rotation(), Quat::Identity(), 5 * dt));
}

void PlayerMovement::MoveForward(float dt) {
  GameObject& self = gameObject();
  Vec3 step = self.TransformDirection(forwardVector) * (forwardMovementSpeed * dt);
  // At speed 7 and a 0.02 s frame the step is 0.14 units, or 0.07 on propeller ground.
  if (onPervane) step = step * 0.5f;
  self.Translate(step);

  // Scales the spin only, never the forward speed. A multiplier wins over a reverse zone, which
  // turns 720 degrees per second into 240.
  float factor = 1;
  if (const PlayerController* stack = PlayerController::instance) {
    if (stack->multiplying || stack->multiplyRewarding) {
      factor = keys::MultiplierSpeedMultiplier.Get(*world().services().remoteConfig);
    } else if (stack->reverseMultiplying) {
      factor = 1.0f / 3.0f;
    }
  }
  const float degrees = rollSpeeder * dt * factor;
  if (GameObject* drum = rollerParent.get()) drum->Rotate({0, 0, degrees});
  if (doubleRoller) {
    if (GameObject* drum = secondRollerRotObject.get()) drum->Rotate({0, 0, degrees});
  }
}

void PlayerMovement::Climb(float dt) {
  GameObject& self = gameObject();
  RaycastHit hit;
  if (world().physics().Raycast(self.position(), Vec3::Down(), Physics::kUnlimited, increaseLayer, hit)) {
    Vec3 p = self.position();
    // Closes part of the gap each frame, 6% at 0.02 s, so the vehicle eases onto the ramp. The
    // clamp stops a frame longer than a third of a second from overshooting.
    p.y = Lerp(p.y, hit.point.y + kClimbHeight, Clamp01(3 * dt));
    self.SetPosition(p);
    const float difXStart = PlayerController::instance ? PlayerController::instance->difXStart : 0.0f;
    // SingleDiamond lays its final-area prints at this height. With difXStart 0.5, a surface at y
    // = 2 gives 1.6.
    putY = hit.point.y - difXStart + 0.1f;
    return;
  }
  // No ramp below means the climb is over. Clearing increasing lets the fall start once instead of
  // on every frame.
  world().tweens().Move(self, Axis::Y, startY, fallSpeed);
  log::Info("increaseFinished");
  increasing = false;
  if (GameManager::instance) putY = GameManager::instance->objYPos;
}

// Drifts at a third of the forward speed. During a drag the target has to move, since Drag sets x
// from xPosition and would undo a direct shift.
void PlayerMovement::PervaneDrift(float dt) {
  const float drift = forwardMovementSpeed / 3 * dt * static_cast<float>(pervaneWay);
  if (clicked) {
    xPosition += drift;  // the drag applies and clamps it on the next frame
  } else {
    gameObject().Translate(gameObject().right() * drift);
  }
}

// Both targets come from the position at the hit. The backward move lasts 0.45 s, the same as the
// rise and fall together, so jumping clears as the vehicle lands.
Sequence PlayerMovement::KnockBack() {
  jumping = true;
  GameObject& self = gameObject();
  TweenSystem& tweens = world().tweens();
  const Vec3 p = self.position();
  tweens.Move(self, Axis::Y, p.y + 1, 0.3f).SetEase(Ease::Linear);
  tweens.Move(self, Axis::Z, p.z - 3, 0.45f).SetEase(Ease::Linear);
  co_await Wait{0.3f};
  // Down to the height it left from. (The rise has one frame's step left when this wait ends,
  // so "where it is now, less one" would set it down a little lower each time.)
  tweens.Move(self, Axis::Y, p.y, 0.15f).SetEase(Ease::Linear);
  co_await Wait{0.15f};
  jumping = false;
}

void PlayerMovement::OnTriggerEnter(Collider& other) {
  if (isSecondRoller) return;
  const GameObject& o = other.gameObject();
  if (o.CompareTag("Finish")) {
    if (_camFollow) _camFollow->SetValues(2);
    if (!finishLinePassed) sound::Play(world(), sound::Sfx::Finish);
    finishLinePassed = true;
  } else if (o.CompareTag("Engel")) {
    // A second obstacle during the knock-back is ignored, so two sets of tweens never pull at
    // once.
    if (!jumping) Run(KnockBack());
  } else if (o.CompareTag("Winner")) {
    if (finishLinePassed && GameManager::instance) GameManager::instance->WinGame();
  } else if (o.CompareTag("BackSpeeder")) {
    forwardMovementSpeed = runnerSpeedSlow;
  } else if (o.CompareTag("SpeedUp")) {
    forwardMovementSpeed = runnerSpeedFast;
  } else if (o.CompareTag("IncreaseEnter")) {
    increasing = true;
  } else if (o.CompareTag("PervaneZone")) {
    onPervaneZone = true;
    if (const auto* propeller = o.GetComponentInParent<InGamePropeller>()) pervaneWay = propeller->direction;
  }
}

// Leaving a climb trigger needs no case: Climb ends by itself when its ray finds no ramp.
void PlayerMovement::OnTriggerExit(Collider& other) {
  if (isSecondRoller) return;
  const GameObject& o = other.gameObject();
  if (o.CompareTag("BackSpeeder") || o.CompareTag("SpeedUp")) {
    if (!_movementList.empty()) forwardMovementSpeed = _movementList[0].Speed;
  } else if (o.CompareTag("PervaneZone")) {
    onPervaneZone = false;
  }
}

}  // namespace facet

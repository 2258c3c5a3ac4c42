// The vehicle's movement: it runs forward on its own, the player steers it sideways by dragging
// one finger, and the drum that carries the diamonds spins as it goes.
//
// The drag is relative: each frame the finger's sideways travel (in screen widths) times the
// sensitivity moves the steering target, clamped to the profile's bounds, and the vehicle leans
// toward the drag. Lifting the finger keeps the x and straightens the vehicle; the next touch
// continues from there. The first frame of a touch only records where it began.
//
// The same component lifts the vehicle onto climbing ramps, drifts it in propeller zones (that
// drift is not clamped), knocks it back from obstacles, switches between the runner and the
// mini-game profile, and opens the second roller of the double shot.
//
// The second roller carries its own PlayerMovement marked isSecondRoller; it only records its
// start height. Everything else is done by the main runner's component, PlayerMovement::instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class Camera;
class CameraFollow;

// One movement profile.
struct MovementValues {
  std::string MovementType;  // for the level designer; the game does not read it
  float Sensitivity = 6;     // sideways world units per full screen width of finger travel
  float Speed = 7;           // forward world units per second
  Vec2 clamp{-2.2f, 2.2f};   // least (x) and greatest (y) world x the drag may reach
};

class PlayerMovement : public Component {
 public:
  static PlayerMovement* instance;

  // Scene values.
  float runnerSpeedSlow = 3.5f;               // forward speed inside a slow zone
  float runnerSpeedFast = 11;                 // forward speed inside a fast zone
  Vec3 forwardVector = Vec3::Forward();       // in the vehicle's own frame
  Ref<GameObject> rollerParent;               // the drum that spins
  float rollSpeeder = 720;                    // drum spin, degrees per second
  std::vector<MovementValues> _movementList;  // 0 runner, 1 mini-game
  Ref<GameObject> secondRoller;
  Ref<GameObject> secondRollerRotObject;  // the second roller's drum
  bool isSecondRoller = false;
  std::uint32_t increaseLayer = 0;  // climbing ramp surfaces
  float fallSpeed = 0.4f;           // seconds of the fall back to startY after a climb
  std::uint32_t pervaneLayer = 0;   // propeller ground
  float putY = 0.02f;               // height of the final-area prints; set by the climb

  // State.
  float startY = 0;
  float forwardMovementSpeed = 0;
  float sensitivity = 0;
  Vec2 xClamp;
  float xPosition = 0;
  Vec2 firstMousePos, secondMousePos;
  Camera* mainCam = nullptr;
  CameraFollow* _camFollow = nullptr;
  bool clicked = false;
  bool onPervaneZone = false;
  bool finishLinePassed = false;
  bool jumping = false;
  int pervaneWay = 1;
  bool doubleRoller = false;
  bool onMiniGame = false;
  bool openAfterMiniGame = false;
  bool increasing = false;
  bool onPervane = false;

  void OpenSeconRoller();
  void SetMiniGameValues();
  void SetRunnerGameValues();

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void TakeProfile(std::size_t index);
  Vec2 PointerViewport() const;
  void Drag(float dt);
  void MoveForward(float dt);
  void Climb(float dt);
  void PervaneDrift(float dt);
  Sequence KnockBack();
};

}  // namespace facet

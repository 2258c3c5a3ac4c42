// A small stage for gate and fixture tests: a real world with a bare player stack (slots, power,
// no vehicle), a level builder that only supplies the gate coefficient, gates from the real
// templates, and a body tagged "Player" or "Bullet" pushed through them.
#pragma once

#include <string>
#include <vector>

#include "combat/SingleDoorScript.h"
#include "content/GateTemplates.h"
#include "content/Templates.h"
#include "course/LevelInitilazier.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "runner/PlayerController.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace facet::test {

struct GateSpec {
  DoorType type = DoorType::Amount;
  float amount = 0;
  float lockPower = 0;
  bool questionMarked = false;
  bool closed = false;
  bool moving = false;
};

class GateStage : public LogFixture {
 protected:
  // The level's gate coefficient comes through a real level builder with no course.
  void Coefficient(float coef) {
    log::SetSink([](LogLevel, std::string_view) {});  // it reports the missing level files
    GameObject& o = world.CreateObject("LevelInitilazier");
    auto& builder = o.AddComponent<LevelInitilazier>();
    builder.doorCoef = coef;
    log::SetSink({});
  }

  // A stack with `slots` diamond places and one diamond shown, at power 1 once started.
  PlayerController& Stack(int slots = 40) {
    GameObject& o = world.CreateObject("Stack");
    auto& stack = o.AddComponent<PlayerController>();
    for (int i = 0; i < slots; ++i) {
      GameObject& d = world.CreateObject("Slot" + std::to_string(i), &o);
      d.SetLocalScale(Vec3::One() * PlayerController::kDiamondScale);
      stack.diamondsInside.emplace_back(&d);
    }
    return stack;
  }

  SingleDoorScript& Gate(const GateSpec& spec, Vec3 at = {0, 0, 10},
                         const Template& tmpl = content::DoorTemplate()) {
    GameObject& o = world.Spawn(tmpl, at);
    auto& door = *o.GetComponent<SingleDoorScript>();
    door._doorType = spec.type;
    door.amount = spec.amount;
    door.lockPower = spec.lockPower;
    door.questionMarkedDoor = spec.questionMarked;
    door.closedDoor = spec.closed || door.climberDoor;
    door.movingDoor = spec.moving;
    return door;
  }

  // A body with a trigger volume, tagged `tag`, standing clear of the course until moved.
  GameObject& Body(const char* tag, Vec3 at = {0, 1, -20}) {
    GameObject& o = world.CreateObject(tag);
    o.SetTag(tag);
    o.SetPosition(at);
    o.AddComponent<BoxCollider>(Vec3{0.6f, 0.6f, 0.6f}).SetTrigger(true);
    return o;
  }

  // Moves the body through the gate's plane, a frame at a time.
  void PassThrough(GameObject& body, const SingleDoorScript& door) {
    const Vec3 g = door.gameObject().position();
    for (float dz = -2; dz <= 2; dz += 0.25f) {
      body.SetPosition({g.x, 1, g.z + dz});
      Step();
    }
    body.SetPosition({g.x, 1, g.z - 20});
    Step();
  }

  static float MarkerX(const SingleDoorScript& door) { return door.lockTriangle->localPosition().x; }
  static float BarStart(const SingleDoorScript& door) { return door.trianglePositions.x; }
  static float BarSpan(const SingleDoorScript& door) {
    return door.trianglePositions.y - door.trianglePositions.x;
  }
};

}  // namespace facet::test

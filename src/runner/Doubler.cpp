/*
 * Taking a print in starts two things side by side: a tween that draws the print to the intake,
 * and a timed sequence that spawns two copies and moves them leg by leg. The sequence holds its
 * own material and position, so it no longer needs the print. The last leg's completion casts a
 * ray down at the landing place to hit a gate.
 */
#include "runner/Doubler.h"

#include "combat/SingleDoorScript.h"
#include "flow/GameManager.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "runner/DropObject.h"

namespace facet {

namespace {

constexpr float kLegSeconds = 0.1f;

// A landed copy looks straight down for the gate below it.
void HitGateBelow(World& world, Vec3 at, std::uint32_t doorMask, bool logs) {
  RaycastHit hit;
  // The ray starts 2 above the landing place, so a gate surface slightly higher than the copy is
  // still met from above.
  if (!world.physics().Raycast(at + Vec3{0, 2, 0}, Vec3::Down(), Physics::kUnlimited, doorMask, hit)) {
    if (logs) log::Info("NoHit");
    return;
  }
  if (auto* door = hit.collider->gameObject().GetComponentInParent<SingleDoorScript>()) {
    door->GetHit();
    if (logs) log::Info("Hit");
  }
  if (logs) log::Info("NoCollider");
}

}  // namespace

void Doubler::OnCreate() {
  // Points listed in the scene win; the names are looked up only when the list is empty.
  if (!movePositions.empty()) return;
  static constexpr const char* kPoints[] = {"Point0", "Point1", "Point2", "Point3", "Point4", "Point5"};
  for (const char* name : kPoints) {
    if (GameObject* point = gameObject().FindChild(name)) movePositions.emplace_back(point);
  }
}

Vec3 Doubler::Point(std::size_t i) const {
  FACET_ASSERT(i < movePositions.size() && movePositions[i] && "a doubler has six points");
  // An absent point falls back to the doubler's own position, so the copies still have somewhere
  // to go.
  if (i >= movePositions.size() || !movePositions[i]) return gameObject().position();
  return movePositions[i]->position();
}

void Doubler::GetObject(GameObject& print) {
  Material mat;
  if (auto* model = print.GetComponent<DropObject>()) {
    if (auto* r = model->GetComponent<MeshRenderer>()) mat = r->material;
  }
  // Read before the tween below starts, because the landing places are measured from where the
  // print was pressed, not from the intake.
  const Vec3 p = print.position();
  Run(Duplicate(mat, p));
  world().tweens().Move(print, Point(0), 0.2f);
}

Sequence Doubler::Duplicate(Material mat, Vec3 pos) {
  co_await Wait{DeltaTime() + 0.2f};
  GameManager* gm = GameManager::instance;
  // Looked up after the wait, as the manager may have gone or may have no print template; then no
  // copies are made.
  if (!gm || !gm->dropObject) co_return;
  World& w = world();
  TweenSystem& tweens = w.tweens();
  Ref<GameObject> copies[2];
  for (Ref<GameObject>& copy : copies) {
    GameObject& c = w.Spawn(gm->dropObject, Point(1));
    if (auto* r = c.GetComponent<MeshRenderer>()) r->material = mat;
    c.SetEulerAngles(gm->objRot);
    c.SetLocalScale(Vec3::Zero());
    tweens.Scale(c, gm->objScale, 0.2f);
    copy = Ref<GameObject>(&c);
  }
  // The copies live as long as the level; each leg moves whichever of them is still there.
  auto leg = [&](int i, Vec3 to) -> Tween {
    // The handle is resolved at the start of each leg, so a copy destroyed during a wait is
    // skipped.
    GameObject* c = copies[i].get();
    return c ? tweens.Move(*c, to, kLegSeconds) : Tween{};
  };
  leg(0, Point(2));
  leg(1, Point(3));
  co_await Wait{kLegSeconds};
  leg(0, Point(4));
  leg(1, Point(5));
  co_await Wait{kLegSeconds};
  const float y = GameManager::instance ? GameManager::instance->objYPos : pos.y;
  // A print pressed at x 1, z 10 lands its copies at x -0.3 and 2.3, both at z 15.24.
  const Vec3 ends[2] = {{pos.x - kSideStep, y, pos.z + kAhead}, {pos.x + kSideStep, y, pos.z + kAhead}};
  const std::uint32_t mask = doorMask;
  World* wp = &w;
  for (int i = 0; i < 2; ++i) {
    const Vec3 end = ends[i];
    const bool logs = i == 1;
    leg(i, end).OnComplete([wp, end, mask, logs] { HitGateBelow(*wp, end, mask, logs); });
  }
}

}  // namespace facet

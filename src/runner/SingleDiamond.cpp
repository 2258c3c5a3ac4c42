/*
 * Turns a diamond's trigger contacts into prints and hits. The tag of the touched area decides:
 * ground and final areas get a print through PressPrint, doors and barrels take a hit, and a
 * no-press area switches the diamond's collider off for a while. Prints snap to the nearest lane
 * and copy the look of the diamond's model. The stack's flags can hold a ground print back or pass
 * it on to a doubler.
 */
#include "runner/SingleDiamond.h"

#include <cmath>

#include "combat/SingleDoorScript.h"
#include "finish/SingleVaril.h"
#include "flow/GameManager.h"
#include "platform/Collider.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"
#include "runner/Doubler.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"
#include "sound/Sounds.h"

namespace facet {

namespace {

// Seconds the collider stays off after touching a no-press area.
constexpr float kNoPressPause = 1.0f;

DropObject* ModelOf(const GameObject& diamond) {
  GameObject* first = diamond.child(0);
  return first ? first->GetComponent<DropObject>() : nullptr;
}

}  // namespace

// Ties go to the earlier lane: for lanes -1, 0, 1 and x = 0.5 the result is 0. Only lanes less
// than 100 away count; with none, or an empty list, it returns 0.
float NearestLane(const std::vector<float>& lanes, float x) {
  float best = 100;
  float lane = 0;
  for (float candidate : lanes) {
    const float d = std::fabs(candidate - x);
    if (d < best) {
      best = d;
      lane = candidate;
    }
  }
  return lane;
}

// Returns null when there is no manager or print prefab, so callers must check before using the
// print.
GameObject* PressPrint(const SingleDiamond& diamond, float y) {
  GameManager* gm = GameManager::instance;
  if (!gm || !gm->dropObject) return nullptr;
  World& world = diamond.world();
  const Vec3 at = diamond.gameObject().position();
  GameObject& print = world.Spawn(gm->dropObject, {NearestLane(gm->xList, at.x), y, at.z});
  // The print wears the look of the model on show: the owned type's, or a won diamond's kind.
  if (auto* model = ModelOf(diamond.gameObject())) {
    if (const Material* look = model->ShownMaterial()) {
      if (auto* printModel = print.GetComponent<DropObject>()) printModel->SetMat(*look);
    }
  }
  print.SetEulerAngles(gm->objRot);
  print.SetLocalScale(Vec3::Zero());
  // Pressed, it stays as it is: the renderer gathers it once.
  world.tweens().Scale(print, gm->objScale, 0.2f).OnComplete([&world, id = print.id()] {
    // The id is looked up again because the print may be gone before its 0.2 s growth ends.
    if (GameObject* pressed = world.Resolve(id)) pressed->Settle();
  });
  return &print;
}

void SingleDiamond::SetMat(const Material& mat) {
  if (auto* model = ModelOf(gameObject())) model->SetMat(mat);
}

// A diamond hidden during its no-press pause comes back ready to press.
void SingleDiamond::OnEnable() {
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(true);
}

Sequence SingleDiamond::ReenableCollider() {
  co_await Wait{kNoPressPause};
  if (auto* c = GetComponent<Collider>()) c->SetEnabled(true);
}

void SingleDiamond::OnTriggerEnter(Collider& other) {
  if (!active || !gameStarted || !GameManager::instance || !GameManager::instance->started) return;
  const GameObject& o = other.gameObject();
  PlayerController* stack = PlayerController::instance;
  if (o.CompareTag("Basilamaz")) {
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
    Run(ReenableCollider());
  } else if (o.CompareTag("Ground")) {
    // Leaves before the tap and the sound, so a blocked press gives no feedback either.
    if (stack && stack->cantPress) return;
    world().services().haptics->LightTap();
    sound::Play(world(), sound::Sfx::Print);
    GameObject* print = PressPrint(*this, gameObject().position().y);
    if (print && stack && stack->doubling && stack->db) stack->db->GetObject(*print);
  } else if (o.CompareTag("DoorArea")) {
    if (auto* door = o.GetComponentInParent<SingleDoorScript>()) door->GetHit();
  } else if (o.CompareTag("InGameVarilArea")) {
    if (auto* barrel = o.GetComponentInParent<SingleVaril>()) barrel->GetHit();
  } else if (o.CompareTag("FinalAlani")) {
    world().services().haptics->LightTap();
    sound::Play(world(), sound::Sfx::Print);
    // Uses the movement's putY, not the diamond's own height, so prints follow the climbing
    // surface.
    const float y =
        PlayerMovement::instance ? PlayerMovement::instance->putY : GameManager::instance->objYPos;
    PressPrint(*this, y);
    if (stack) stack->FinalShooter();
  }
}

}  // namespace facet

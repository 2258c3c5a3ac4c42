/*
 * Takes road bodies into the vehicle's pipe and sends them out again as flying diamonds. Each
 * accepted contact starts its own PipeRun, so several bodies can travel at once, and the sequence
 * holds its body by handle and ends quietly if the body is destroyed on the way.
 */
#include "minigame/CollectTrigger.h"

#include "ambient/Mover.h"
#include "flow/GameManager.h"
#include "platform/Collider.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "runner/PlayerMovement.h"

namespace facet {

void CollectTrigger::OnTriggerEnter(Collider& other) {
  GameObject& body = other.gameObject();
  if (!active || !body.CompareTag("RoadCollectable")) return;
  // The body keeps its road tag inside the pipe, so the disabled collider is what prevents a
  // second intake.
  other.SetEnabled(false);
  TweenSystem& tweens = world().tweens();
  // Tweens left from the road would pull against the scaling and moves started below.
  tweens.Kill(body);
  // The path points are read in the intake's local space, so the body must be its child before the
  // first leg.
  body.SetParent(&gameObject(), true);
  if (GameObject* size = objectInside.get()) tweens.Scale(body, size->localScale(), 0.2f);
  ++collected;
  Run(PipeRun(Ref<GameObject>(&body)));
}

Sequence CollectTrigger::PipeRun(Ref<GameObject> body) {
  static constexpr float kLegs[] = {0.6f, 0.3f, 0.3f};
  TweenSystem& tweens = world().tweens();
  for (std::size_t leg = 0; leg < 3; ++leg) {
    GameObject* b = body.get();
    if (!b) co_return;
    // A missing point skips the move but not the wait, so the trip takes the same time.
    if (leg < path.size()) {
      if (GameObject* point = path[leg].get()) {
        tweens.LocalMove(*b, point->localPosition(), kLegs[leg]).SetEase(Ease::Linear);
      }
    }
    // Tested once, as the last leg begins; crossing the line later does not shrink the body.
    if (leg == 2 && PlayerMovement::instance && PlayerMovement::instance->finishLinePassed) {
      tweens.Scale(*b, 0.0f, 0.2f);
    }
    // One frame longer than the leg, which lets its move end before the next begins.
    co_await Wait{kLegs[leg] + DeltaTime()};
  }

  GameObject* b = body.get();
  if (!b) co_return;
  b->SetLayer(kLaunchLayer);
  if (auto* collider = b->GetComponent<Collider>()) collider->SetEnabled(true);
  b->SetTag("CollectedDiamond");
  b->SetParent(nullptr, true);
  // Without go positions the body keeps the height and x it left the pipe at.
  const GameManager* gm = GameManager::instance;
  if (gm && !gm->collectableGoPositions.empty()) {
    Random& random = *world().services().random;
    const int n = static_cast<int>(gm->collectableGoPositions.size());
    // Height and x are drawn separately, so two positions can give four different targets.
    const Vec3 high = gm->collectableGoPositions[static_cast<std::size_t>(random.Range(0, n))];
    const Vec3 side = gm->collectableGoPositions[static_cast<std::size_t>(random.Range(0, n))];
    tweens.Move(*b, Axis::Y, high.y, 0.2f);
    tweens.Move(*b, Axis::X, side.x, 0.2f);
  }
  auto* mover = b->GetComponent<Mover>();
  // A body that already carries a Mover keeps it rather than gaining a second.
  if (!mover) mover = &b->AddComponent<Mover>();
  mover->move = true;
}

}  // namespace facet

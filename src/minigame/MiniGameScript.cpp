/*
 * Builds the stock at zero scale and later grows it one diamond at a time, with dNummer as the
 * shared position in miniGameDiamonds. The two close calls run the same shrinking helper over
 * different lists.
 */
#include "minigame/MiniGameScript.h"

#include "platform/Input.h"
#include "platform/Tween.h"
#include "platform/render/AnimationPlayer.h"

namespace facet {

namespace {
constexpr float kPopSeconds = 0.2f;
}  // namespace

void MiniGameScript::OnStart() {
  collectedAmounts.insert(collectedAmounts.end(), kKinds, 0);
  BuildStock();
}

void MiniGameScript::BuildStock() {
  GameObject* origin = diamondStartPoision.get();
  if (!origin || !singleDiamondPrefab) return;
  const Vec3 base = origin->position();
  for (int y = 0; static_cast<float>(y) < yAmount; ++y) {
    for (int x = 0; static_cast<float>(x) < xAmount; ++x) {
      for (int z = 0; static_cast<float>(z) < zAmount; ++z) {
        GameObject& d = world().Spawn(singleDiamondPrefab, base);
        d.SetLocalScale(Vec3::Zero());
        miniGameDiamonds.emplace_back(&d);
        d.SetParent(origin, true);
        // Offsets are added to the origin's world position, so the grid runs along the world axes
        // even if the origin is turned; at a spacing of 0.3, x = 2 lands 0.6 away.
        d.SetPosition(base + Vec3{static_cast<float>(x) * xDif, static_cast<float>(y) * yDif,
                                  static_cast<float>(z) * zDif});
      }
    }
  }
}

void MiniGameScript::AddOne() {
  // An empty stock stops here too, since 0 >= 0.
  if (dNummer >= static_cast<int>(miniGameDiamonds.size())) return;
  if (GameObject* d = miniGameDiamonds[static_cast<std::size_t>(dNummer)].get()) {
    world().tweens().Scale(*d, Vec3::One(), kPopSeconds);
  }
  // Advances even when the diamond is gone, so a dead handle uses up one reveal and cannot block
  // those behind it.
  ++dNummer;
}

void MiniGameScript::OnUpdate() {
  if (world().input().KeyDown(Key::C)) AddOne();
}

void MiniGameScript::CloseObjects() { ScaleAway(closeObjects); }

void MiniGameScript::FinalCloseObjects() { ScaleAway(finalCloseObjects); }

// The objects stay active: only their animation stops and they shrink to nothing.
void MiniGameScript::ScaleAway(const std::vector<Ref<GameObject>>& objects) {
  for (const Ref<GameObject>& ref : objects) {
    GameObject* o = ref.get();
    if (!o) continue;
    if (auto* animation = o->GetComponent<AnimationPlayer>()) animation->SetEnabled(false);
    world().tweens().Scale(*o, 0.0f, kPopSeconds);
  }
}

}  // namespace facet

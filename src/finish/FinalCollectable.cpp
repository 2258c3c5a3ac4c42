/*
 * Turns trigger contacts into lost power, a swelling mesh and, in the end, freed money pieces.
 * OnTriggerEnter lowers the power before it calls IncreaseBlendShape, since that method also tests
 * whether the power is spent and then starts the shrinking and the release. The target weights
 * change at once, while the shown weights are separate fields that tweens bring after them.
 */
#include "finish/FinalCollectable.h"

#include <algorithm>

#include "combat/ShootingScript.h"
#include "platform/Collider.h"
#include "platform/TextFormat.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/DeformableMesh.h"
#include "platform/render/TextLabel.h"
#include "sound/Sounds.h"

namespace facet {
namespace {

// 250 / startPower; a collectable with no power to spend takes no deformation per damage.
float BlendPerDamage(float startPower) { return startPower > 0 ? 250 / startPower : 0.0f; }

}  // namespace

void FinalCollectable::OnCreate() {
  powerText_ = gameObject().GetComponentInChildren<TextLabel>(true);
  startPower_ = power;
  WriteLabel();
  blendIncraseAmount_ = BlendPerDamage(startPower_);
}

void FinalCollectable::SetPower() {
  startPower_ = power;
  // At a starting power of 50 this gives 5 per unit of damage, so a bullet of power 2 asks for 10
  // and the first stage grows by 15.
  blendIncraseAmount_ = BlendPerDamage(power);
  WriteLabel();
}

void FinalCollectable::WriteLabel() {
  if (TextLabel* label = powerText_.get()) label->text = FormatNumber0(power < 0 ? 0.0f : power);
}

void FinalCollectable::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (o.CompareTag("Bullet")) {
    // The bullet is used up here: with its collider off it cannot trigger again, and zero scale
    // hides it while its object lives on.
    other.SetEnabled(false);
    o.SetLocalScale(Vec3::Zero());
    const ShootingScript* gun =
        ShootingScript::instance ? ShootingScript::instance : world().Find<ShootingScript>();
    const float damage = gun ? gun->power : 1.0f;
    // May go below 0, as when damage 10 meets power 5; WriteLabel then shows 0. The swelling still
    // counts the whole damage.
    if (power > 0) power -= damage;
    WriteLabel();
    IncreaseBlendShape(blendIncraseAmount_ * damage);
    // Uses the targets, not the shown weights; their full sum is 100 + 100 + 50, so a fully
    // swollen mesh gives 1.
    sound::Play(world(), sound::Sfx::FinalSwell, (firstBlend_ + secondBlend_ + thirdBlend_) / 250);
  } else if (o.CompareTag("Player")) {
    ReleaseMoney();
  }
}

void FinalCollectable::IncreaseBlendShape(float increaseAmount) {
  if (firstBlend_ < 100) {
    firstBlend_ += 1.5f * increaseAmount;
    if (firstBlend_ > 100) {
      // From 90, an increase of 20 makes 120 and hands on 20. The clamp has to follow the call,
      // because the overflow is read from firstBlend_.
      IncreaseBlendShape(firstBlend_ - 100);
      firstBlend_ = 100;
    }
  } else if (secondBlend_ < 100) {
    secondBlend_ += increaseAmount;
    if (secondBlend_ >= 98) {
      IncreaseBlendShape(secondBlend_ - 100);
      secondBlend_ = 100;
    }
  } else if (thirdBlend_ < 50) {
    thirdBlend_ = std::min(50.0f, thirdBlend_ + increaseAmount);
  }
  Animate(currentThirdBlend_, thirdBlend_, 2, 0.5f);
  Animate(currentFirstBlend_, firstBlend_, 0, 0.2f);
  Animate(currentSeconfBlend_, secondBlend_, 1, 0.2f);

  if (power <= 0) {
    world().tweens().Scale(gameObject(), 0.0f, 0.2f);
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
    ReleaseMoney();
  }
}

// The shown weight glides to its target. A newer target replaces the glide toward an older one,
// so the weight always ends on the latest target (nested overflow calls start theirs first).
void FinalCollectable::Animate(float& shown, float target, int index, float seconds) {
  TweenSystem& tweens = world().tweens();
  // The address of the shown weight is the key, so each deformation has its own glide and killing
  // one leaves the other two running.
  const TweenTarget key(&shown, gameObject().id());
  tweens.Kill(key.key);
  Ref<DeformableMesh> mesh = _renderer;
  tweens.To(key, shown, target, seconds)
      .OnUpdate([mesh, &shown, index] {
        if (DeformableMesh* m = mesh.get()) m->SetBlendWeight(index, shown);
      })
      .OnComplete([mesh, index, target] {
        if (DeformableMesh* m = mesh.get()) m->SetBlendWeight(index, target);
      });
}

void FinalCollectable::ReleaseMoney() {
  TweenSystem& tweens = world().tweens();
  for (const Ref<GameObject>& m : moneysInside) {
    GameObject* money = m.get();
    if (!money) continue;
    // Detached, because a child would shrink away together with the collectable.
    money->SetParent(nullptr, true);
    tweens.Jump(*money, money->position(), 3, 1, 0.5f).SetEase(Ease::Linear);
    tweens.Rotate(*money, money->eulerAngles() + Vec3{0, 180, 0}, 0.5f);
  }
  // Later calls find nothing to release. They do happen: a nested IncreaseBlendShape and its outer
  // call both get here once the power is spent.
  moneysInside.clear();
}

}  // namespace facet

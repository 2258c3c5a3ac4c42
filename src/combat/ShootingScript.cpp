/*
 * Fires pooled bullets on a countdown and applies upgrades to rate, range and power. OnUpdate runs
 * the counter and calls Shoot, which has to undo what a bullet's last flight left behind before
 * launching it again. The interval is stored apart from the rate, so a change of fireRate must be
 * followed by FireRateChanged.
 */
#include "combat/ShootingScript.h"

#include <limits>

#include "combat/BulletScript.h"
#include "combat/ObjectPooler.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "platform/Collider.h"
#include "platform/RigidBody.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"
#include "sound/Sounds.h"

namespace facet {

ShootingScript* ShootingScript::instance = nullptr;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

// Infinity stands for holding fire and avoids a division by zero. Since a finite interval is
// smaller, FireRateChanged lowers a counter left at infinity as soon as the rate turns positive.
float IntervalOf(float rate) { return rate > 0 ? 1.0f / rate : std::numeric_limits<float>::infinity(); }

}  // namespace

void ShootingScript::OnCreate() {
  instance = this;
  canShoot = true;
  PrefsStore& prefs = *world().services().prefs;
  fireRate = keys::FireRate.GetOrStart(prefs);
  keys::FireRange.GetOrStart(prefs);
  power = keys::FirePower.GetOrStart(prefs);
  currentRange = keys::FireRange.Get(prefs);
  counter = shootInterval = IntervalOf(fireRate);
}

void ShootingScript::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ShootingScript::OnUpdate() {
  if (!GameManager::instance || !GameManager::instance->started || !canShoot) return;
  if (fireRate <= 0) return;  // holding fire
  counter -= DeltaTime();
  if (counter < 0) {
    Shoot();
    counter = shootInterval;
  }
}

void ShootingScript::Shoot() {
  GameObject* muzzle = shootPosition.get();
  if (!muzzle || !ObjectPooler::instance) return;
  GameObject* bullet = ObjectPooler::instance->SpawnFromPool("Bullet", muzzle->position(), Quat::Identity());
  if (!bullet) return;
  sound::Play(world(), sound::Sfx::Shot);
  // The limit is fixed at the shot: a vehicle at z 10 with range 5 gives 15, and later range
  // changes leave this bullet alone.
  if (auto* script = bullet->GetComponent<BulletScript>())
    script->zMax = gameObject().position().z + currentRange;
  TweenSystem& tweens = world().tweens();
  auto* renderer = bullet->GetComponent<MeshRenderer>();
  // Tweens from the bullet's last use must end first, or they would go on writing over the scale
  // and colour set below.
  tweens.Kill(*bullet);
  if (renderer) tweens.Kill(renderer);
  auto* body = bullet->GetComponent<RigidBody>();
  if (body) {
    body->velocity = Vec3::Zero();
    body->isKinematic = true;
    body->isKinematic = false;
  }
  // A gate hit switches the collider off and scales the bullet to zero; this line and the scaling
  // below restore both.
  if (auto* c = bullet->GetComponent<Collider>()) c->SetEnabled(true);
  if (renderer) renderer->material.color = originalBulletColor;
  bullet->SetLocalScale(Vec3::One() * kBulletScale);
  if (renderer) {
    // Read after the reset to originalBulletColor, so a bullet reused in mid-flash fades back to
    // its own colour, not to a shade of red.
    const Color remembered = renderer->material.color;
    renderer->material.color = kRed;
    tweens.To(renderer, renderer->material.color, remembered, 0.3f);
  }
  bullet->SetPosition(muzzle->position());
  if (body) body->AddForce(muzzle->forward() * shootForce);
}

void ShootingScript::FireRateChanged() {
  shootInterval = IntervalOf(fireRate);
  // At rate 2 with 0.4 s left, a rise to 4 cuts the wait to 0.25 s; a fall to 1 leaves it at 0.4
  // s.
  if (counter > shootInterval) counter = shootInterval;
}

void ShootingScript::FireRateUpgrade(float amount) {
  // There is no floor here, unlike for range and power: a large enough negative amount brings the
  // rate to 0 or below and stops the firing.
  fireRate += rateIncreaseAmount * amount;
  FireRateChanged();
  Run(AddEffect(amount > 0));
}

void ShootingScript::FireRangeUpgrade(float amount) {
  currentRange = std::max(kMinRange, currentRange + rangeIncreaseAmount * amount);
  Run(AddEffect(amount > 0));
}

void ShootingScript::FireRangePower(float amount) {
  power = std::max(kMinPower, power + powerIncreaseAmount * amount);
  Run(AddEffect(amount > 0));
}

void ShootingScript::FireRateUpgradeFromUI() {
  fireRate += 0.1f;
  keys::FireRate.Set(*world().services().prefs, fireRate);
  FireRateChanged();
}

void ShootingScript::FirePowerUpgradeFromUI() {
  power += 0.1f;
  keys::FirePower.Set(*world().services().prefs, power);
}

Sequence ShootingScript::AddEffect(bool good) {
  // Taken once, before any flash, so that a flash during a flash never keeps its green.
  if (handColors_.size() != handRenderers.size()) {
    handColors_.clear();
    for (const Ref<MeshRenderer>& hand : handRenderers) {
      const MeshRenderer* r = hand.get();
      // A missing hand still gets an entry, so that index i means the same hand in both lists.
      handColors_.push_back(r ? r->material.color : Color::White());
    }
  }
  for (const Ref<MeshRenderer>& hand : handRenderers) {
    if (MeshRenderer* r = hand.get()) r->material.color = good ? kGreen : kRed;
  }
  co_await Wait{0.2f};
  for (std::size_t i = 0; i < handRenderers.size(); ++i) {
    if (MeshRenderer* r = handRenderers[i].get())
      world().tweens().To(r, r->material.color, handColors_[i], 0.2f);
  }
}

}  // namespace facet

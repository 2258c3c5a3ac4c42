// The vehicle's gun: while the level runs it counts down the interval between shots and
// launches pooled bullets ("Bullet") forward from the muzzle.
//
// The counter runs only while the level is running; when it drops below zero one bullet goes
// and the counter restarts at the full interval, whatever was left below zero, so a long frame
// fires once. The interval is 1 / fireRate; a faster rate takes effect at once (the counter is
// lowered to the new interval), a slower one waits for the next shot. A rate of 0 or less holds
// fire until the rate is raised again.
//
// Rate, range and power start from the saved values each level ("FireRate", "FireRange",
// "FirePower"; a stored 0 counts as missing). Only the shop's two upgrades save anything.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class MeshRenderer;

class ShootingScript : public Component {
 public:
  static ShootingScript* instance;
  static constexpr float kMinRange = 2;
  static constexpr float kMinPower = 0.5f;
  static constexpr float kBulletScale = 0.2f;

  // Scene values.
  Ref<GameObject> shootPosition;  // the muzzle; bullets fly along its forward
  float shootForce = 1500;        // the one-step push of each bullet
  Color originalBulletColor = Color::White();
  float rateIncreaseAmount = 0.2f;
  float rangeIncreaseAmount = 1;
  float powerIncreaseAmount = 0.2f;
  std::vector<Ref<MeshRenderer>> handRenderers;  // flash green or red on an effect

  // State.
  float counter = 0;  // seconds to the next shot
  float shootInterval = 0;
  float currentRange = 0;  // how far beyond the vehicle along z a bullet stays live
  float fireRate = 0;      // shots per second
  float power = 0;         // damage of one bullet
  bool canShoot = false;

  void Shoot();
  void FireRateUpgrade(float amount);
  void FireRangeUpgrade(float amount);
  void FireRangePower(float amount);
  void FireRateUpgradeFromUI();
  void FirePowerUpgradeFromUI();
  // The flash of the hands: green for a good effect, red for a bad one, then back to each hand's
  // own colour (white for a hand that wears its look in a texture).
  Sequence AddEffect(bool good);

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void FireRateChanged();

  std::vector<Color> handColors_;  // each hand's own colour, taken before its first flash
};

}  // namespace facet

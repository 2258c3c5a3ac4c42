/*
 * Turns fed power into a weapon number and shows it through the bar, the label, the models and the
 * shake. OnStart loads the thresholds and records the authored scales, then SetLevel puts the
 * machine at its saved start. From there AddPower raises the power, and WeaponIndex and Fill
 * translate it under the current thresholds. ShowLevel must run before SetWeapons, which reads the
 * number it stores.
 */
#include "minigame/MachineScript.h"

#include <string>

#include "level/Keys.h"
#include "minigame/WorldFillBar.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"
#include "sound/Sounds.h"

namespace facet {

namespace {

constexpr float kModelSeconds = 0.2f;
constexpr float kFillSeconds = 0.2f;
constexpr float kShakeTilt = 8;  // degrees about the body's z

// Compares the squared length, so a scale vector shorter than about 0.00001 counts as hidden and a
// tween need not end on an exact zero.
bool Hidden(const GameObject& model) {
  const Vec3 s = model.localScale();
  return Dot(s, s) < 1e-10f;
}

}  // namespace

int MachineScript::WeaponIndex(const std::vector<int>& thresholds, float power) {
  int index = 0;
  for (std::size_t i = 0; i < thresholds.size(); ++i) {
    // The scan does not stop at the first match, so the highest index reached wins. Under 0, 10
    // and 30, a power of 10 gives 1 and a power of 25 still gives 1.
    if (power >= static_cast<float>(thresholds[i])) index = static_cast<int>(i);
  }
  return index;
}

// With the index the last threshold reached, the next one is always higher than the power, so
// equal neighbours are jumped over together and never divide by a zero step. Only power below the
// first threshold can meet one; it shows an empty bar.
float MachineScript::Fill(const std::vector<int>& thresholds, float power) {
  if (thresholds.empty()) return 0;
  const auto i = static_cast<std::size_t>(WeaponIndex(thresholds, power));
  // There is no next threshold to climb to, so the bar is full; a list with one entry is always in
  // this state.
  if (i + 1 >= thresholds.size()) return 1;
  const float from = static_cast<float>(thresholds[i]);
  const float step = static_cast<float>(thresholds[i + 1]) - from;
  if (step <= 0) return 0;
  // Under 0, 10 and 30, a power of 25 gives (25 - 10) / 20 = 0.75. Under 10 and 30, a power of 5
  // gives -0.25, which is clamped to 0.
  return Clamp01((power - from) / step);
}

void MachineScript::OnStart() {
  const PowerNeedClass powers =
      keys::WeaponPowersNeeded.Read(*world().services().remoteConfig, defaultWeaponPowers.text);
  powerNeededForEachWeapon = powers.weaponPowers;
  if (GameObject* body = machineRenderer.get()) {
    startScale = body->localScale();
    startRot = body->localEulerAngles();
  }
  // The scales must be recorded before the models are set to zero, since SetWeapons grows them
  // back to these values. A missing model still adds an entry, which keeps both lists on the same
  // index.
  weaponScales.clear();
  for (const Ref<GameObject>& ref : weaponsInside) {
    GameObject* model = ref.get();
    weaponScales.push_back(model ? model->localScale() : Vec3::One());
    if (model) model->SetLocalScale(Vec3::Zero());
  }
  if (WorldFillBar* bar = fillBar.get()) bar->fillAmount = 0;
  if (GameObject* marker = newText.get()) marker->SetActive(false);
  if (TextLabel* label = levelText.get()) label->text = "Level 1";
  // Comes last because it needs the thresholds and the recorded scales, and it replaces the plain
  // label and bar set above.
  SetLevel();
}

void MachineScript::SetLevel() {
  const int machine = keys::CurrentMachineNum.Get(*world().services().prefs);
  // The start power is the threshold itself, so the machine begins with that weapon already
  // reached.
  currentPower = static_cast<float>(ClampedAt(powerNeededForEachWeapon, machine));
  ShowFill();
  ShowLevel(WeaponIndex(powerNeededForEachWeapon, currentPower));
  SetWeapons();
}

void MachineScript::IncreaseDifficulty() {
  // Only the scaling is guarded: at a multiplier of 1.5, a threshold of 20 becomes 30, and a
  // second pass would make it 45. The reset to the start power happens on every call.
  if (!difIncreased) {
    const float multiplier = keys::DoubleShotIncreaseMultiplierMiniGame.Get(*world().services().remoteConfig);
    // Held within an int: a threshold out of reach stays out of reach.
    for (int& t : powerNeededForEachWeapon) t = keys::SaturatedInt(static_cast<float>(t) * multiplier);
    difIncreased = true;
  }
  // Reads the start power from the scaled list, so a steeper climb still begins at the saved
  // machine's weapon.
  SetLevel();
}

void MachineScript::AddPower(float addAmount) {
  if (!shaking) {
    // Set before the sequence starts, so feeds that come during the shake add power without
    // starting another.
    shaking = true;
    Run(Shake());
  }
  log::Info("MachineAddPower {}", addAmount);
  currentPower += addAmount;
  ShowFill();
  const int index = WeaponIndex(powerNeededForEachWeapon, currentPower);
  // A feed moves the weapon only upwards, and a large one may pass several thresholds at once.
  if (index > currentWeaponNumber) {
    sound::Play(world(), sound::Sfx::MachineLevelUp);
    ShowLevel(index);
    SetWeapons();
  }
  // Written on every feed, even when the weapon stays the same, so the first feed replaces the
  // scene's value.
  level = index;
}

void MachineScript::ShowFill() {
  if (WorldFillBar* bar = fillBar.get()) {
    // Feeds can come faster than the bar moves. The old tween is dropped and the new one starts
    // from the fill on screen, so the bar does not jump.
    world().tweens().Kill(bar);
    world().tweens().To(bar, bar->fillAmount, Fill(powerNeededForEachWeapon, currentPower), kFillSeconds);
  }
}

void MachineScript::ShowLevel(int index) {
  currentWeaponNumber = index;
  if (TextLabel* label = levelText.get()) label->text = "Level " + std::to_string(index + 1);
}

void MachineScript::SetWeapons() {
  const int models = static_cast<int>(weaponsInside.size());
  // A list of thresholds longer than the list of models stops at the last model.
  if (models > 0 && currentWeaponNumber >= models) currentWeaponNumber = models - 1;
  TweenSystem& tweens = world().tweens();
  for (int i = 0; i < models; ++i) {
    GameObject* model = weaponsInside[static_cast<std::size_t>(i)].get();
    if (!model) continue;
    // The model's own scale tells whether it is on show, so a current weapon standing at full size
    // is left alone.
    if (i == currentWeaponNumber && Hidden(*model)) {
      tweens.Kill(*model);
      tweens.Scale(*model, weaponScales[static_cast<std::size_t>(i)], kModelSeconds);
    } else if (i != currentWeaponNumber && !Hidden(*model)) {
      tweens.Kill(*model);
      tweens.Scale(*model, Vec3::Zero(), kModelSeconds);
    }
  }
  PrefsStore& prefs = *world().services().prefs;
  // Reaching the best weapon again shows no marker; it takes a higher one. SetLevel comes through
  // here too, so a raised start machine can set a new best before any feed.
  if (keys::MaxLevel.Get(prefs) < currentWeaponNumber) {
    if (GameObject* marker = newText.get()) marker->SetActive(true);
    keys::MaxLevel.Set(prefs, currentWeaponNumber);
  }
}

Sequence MachineScript::Shake() {
  GameObject* body = machineRenderer.get();
  if (GameObject* effects = particleObj.get()) {
    for (ParticleEffect* p : effects->GetComponentsInChildren<ParticleEffect>()) {
      // Stopped first, so an effect still playing from the last shake starts over.
      p->Stop();
      p->Play();
    }
  }
  TweenSystem& tweens = world().tweens();
  if (body) {
    // The jump lands on the machine's origin after 0.4 s, the sum of the three waits below, so the
    // body is down again when the next shake may begin.
    tweens.Jump(*body, gameObject().position(), 1, 1, 0.4f);
    tweens.Scale(*body, startScale * 1.1f, 0.2f);
    tweens.LocalRotate(*body, startRot + Vec3{0, 0, kShakeTilt}, 0.1f);
  }
  co_await Wait{0.1f};
  if (GameObject* b = machineRenderer.get()) tweens.LocalRotate(*b, startRot + Vec3{0, 0, -kShakeTilt}, 0.1f);
  co_await Wait{0.1f};
  if (GameObject* b = machineRenderer.get()) {
    // Each target is built from the authored angles and scale rather than the present ones, so
    // repeated shakes do not add up to a drift.
    tweens.LocalRotate(*b, startRot, 0.1f);
    tweens.Scale(*b, startScale, 0.1f);
  }
  co_await Wait{0.2f};
  shaking = false;
}

}  // namespace facet

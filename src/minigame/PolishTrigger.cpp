/*
 * Melts diamonds between their entry and their exit. Entry records the diamond and its kind in two
 * parallel lists, each frame stretches whatever is listed, and exit turns the stretch reached into
 * a melt amount for the player's script. The two lists must change together, because an index into
 * one is used on the other.
 */
#include "minigame/PolishTrigger.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/PlayerMiniGameScript.h"
#include "minigame/SingleDiamondMiniGame.h"
#include "platform/Collider.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"
#include "sound/Sounds.h"

namespace facet {

namespace {

constexpr Color kFlash{1, 0, 0, 1};
constexpr float kSnapStep = 0.001f;
constexpr int kZigzagSteps = 10;

// Red at once, held half a second, then back to the diamond's own colour.
Sequence Flash(Ref<MeshRenderer> look, Color rest) {
  MeshRenderer* r = look.get();
  if (!r) co_return;
  TweenSystem& tweens = r->world().tweens();
  const TweenTarget target(&r->material, r->gameObject().id());
  // Stops a fade left by an earlier flash, which would otherwise draw the red away.
  tweens.Kill(&r->material);
  r->material.color = kFlash;
  tweens.To(target, r->material.color, kFlash, 0.5f);
  co_await Wait{0.5f};
  // The renderer may have been destroyed during the wait, so the handle is asked again before its
  // material is touched.
  if (MeshRenderer* again = look.get()) tweens.To(target, again->material.color, rest, 0.8f);
}

// The stretch of a melting diamond counts the melt; drawn as it is, a gem several times its own
// height looks like a spike. Its model sinks and runs out along the course instead: as tall as
// 1 / sqrt(stretch) of the gem, as long as sqrt(stretch). Only the look: the diamond keeps its
// scale and its volume.
void ShapeMelt(GameObject& diamond) {
  GameObject* model = diamond.FindChild("Model");
  const Vec3 s = diamond.localScale();
  if (!model || s.x <= 0 || s.y <= 0 || s.z <= 0) return;
  const float up = s.y / s.x, along = s.z / s.x;
  const float size = model->localScale().x;
  // For a scale of (370, 740, 740) both ratios are 2: the model is drawn about 262 high (370 /
  // 1.41) and 523 long (370 * 1.41). Only the model's x is read and it never changes, so calling
  // this every frame does not compound.
  model->SetLocalScale({size, size / (up * std::sqrt(up)), size / std::sqrt(along)});
}

}  // namespace

void PolishTrigger::OnCreate() {
  way = 1;
  pms = gameObject().GetComponentInParent<PlayerMiniGameScript>();
}

void PolishTrigger::OnStart() {
  if (!GameManager::instance) return;
  const MeltSpeedByDiamond byDiamond =
      keys::DiamondMeltSpeed.Parse(GameManager::instance->defaultDiamondMeltSpeed.text);
  // Speeds already in the list keep the lower indexes and so take precedence over the appended
  // ones.
  meltSpeeds.insert(meltSpeeds.end(), byDiamond.multiplier.begin(), byDiamond.multiplier.end());
}

int PolishTrigger::IndexInside(const GameObject& diamond) const {
  for (std::size_t i = 0; i < polishList.size(); ++i) {
    if (polishList[i].get() == &diamond) return static_cast<int>(i);
  }
  return -1;
}

bool PolishTrigger::Flashed(const GameObject& diamond) const {
  return std::any_of(colorsChanged.begin(), colorsChanged.end(),
                     [&](const Ref<GameObject>& d) { return d.get() == &diamond; });
}

void PolishTrigger::OnTriggerEnter(Collider& other) {
  GameObject& diamond = other.gameObject();
  // A diamond already listed is turned away; a second entry in the list would melt it twice per
  // frame.
  if (!diamond.CompareTag("MiniGameDiamond") || IndexInside(diamond) >= 0) return;
  auto* kind = diamond.GetComponent<SingleDiamondMiniGame>();
  if (!ySetted) {
    lastY = diamond.position().y;
    ySetted = true;
  }
  if (!Flashed(diamond)) {
    Vec3 at = diamond.position();
    at.y = lastY;
    diamond.SetPosition(at);
    if (auto* look = diamond.GetComponentInChildren<MeshRenderer>()) {
      const Color rest = kind ? kind->restColor : look->material.color;
      look->Run(Flash(Ref<MeshRenderer>(look), rest));
    }
    colorsChanged.emplace_back(&diamond);
  }
  // With a first height of 1, entry 2 snaps to 0.999, entry 11 to 0.99 and entry 12 to 0.991. A
  // re-entry moves the step on too, though that diamond is not snapped again.
  lastY += static_cast<float>(way) * -kSnapStep;
  if (++addedAmounter >= kZigzagSteps) {
    addedAmounter = 0;
    way = -way;
  }
  polishList.emplace_back(&diamond);
  numList.push_back(kind ? kind->diamondNumber : 0);
  sound::Play(world(), sound::Sfx::Melt);
  if (++counter >= kPayAfter) {
    world().services().haptics->LightTap();
    if (GameManager::instance) GameManager::instance->InstNewMoney(diamond.position(), 1, moneyAmounter);
    // Holding the counter at ten keeps the test true for each later entry without letting the
    // number grow.
    counter = kPayAfter;
  }
}

void PolishTrigger::OnUpdate() {
  const float step = polishSpeed * DeltaTime();
  for (std::size_t i = 0; i < polishList.size();) {
    GameObject* d = polishList[i].get();
    if (!d) {  // gone with its arena: nothing left to melt
      // The next diamond slides into index i, so the loop continues without advancing.
      polishList.erase(polishList.begin() + static_cast<std::ptrdiff_t>(i));
      numList.erase(numList.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const float melt = step * ClampedAt(meltSpeeds, numList[i], 1.0f);
    Vec3 s = d->localScale();
    // Only y and z grow; x stays as the measure ShapeMelt compares them with. A step of 3 at melt
    // speed 2 adds 6 to both.
    s.y += melt;
    s.z += melt;
    d->SetLocalScale(s);
    ShapeMelt(*d);
    ++i;
  }
}

void PolishTrigger::OnDisable() {
  polishList.clear();
  numList.clear();
}

void PolishTrigger::OnTriggerExit(Collider& other) {
  GameObject& diamond = other.gameObject();
  if (!diamond.CompareTag("MiniGameDiamond")) return;
  const int index = IndexInside(diamond);
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  const int kind = numList[i];
  const Vec3 scale = diamond.localScale();
  // Uses the scale from before the pop, so the pop does not affect the amount; a y scale of 520
  // gives 150 / -300 + 1 = 0.5.
  if (pms) pms->SetPercentage(MeltAmount(scale.y), kind);
  TweenSystem& tweens = world().tweens();
  tweens.Scale(diamond, scale * 1.1f, 0.3f);
  // Starts while the swell still has 0.1 seconds to run and ends last, leaving the diamond at
  // about 0.95 of its exit scale, from which a re-entry melts on.
  tweens.Scale(diamond, scale / 1.05f, 0.2f).SetDelay(0.2f);
  polishList.erase(polishList.begin() + index);
  numList.erase(numList.begin() + index);
}

}  // namespace facet

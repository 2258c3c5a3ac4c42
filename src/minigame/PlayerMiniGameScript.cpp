/*
 * Runs one arena visit from the vehicle's side. SetMachine stores the arena and machine level that
 * BarTotal and AddDiaomnd then rely on, so it has to come first. SetPercentage hands melt amounts
 * to the game manager, AddDiaomnd turns a win into a flying diamond and a raised arena counter,
 * and ExitMiniGame pays out from those counters before it clears them and the bars.
 */
#include "minigame/PlayerMiniGameScript.h"

#include <algorithm>
#include <string>

#include "flow/GameManager.h"
#include "level/Keys.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PolishTrigger.h"
#include "platform/Log.h"
#include "platform/Tween.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "runner/PlayerController.h"
#include "sound/Sounds.h"

namespace facet {

PlayerMiniGameScript* PlayerMiniGameScript::instance = nullptr;

namespace {
constexpr float kWonLineStep = 0.0004f;  // along a gathering point's local x, per won diamond
}  // namespace

void PlayerMiniGameScript::OnCreate() {
  instance = this;
  ptsPoses.clear();
  // A missing volume still takes a slot, so ptsPoses[i] belongs to pts[i] in PlaceVolumes.
  for (const Ref<PolishTrigger>& pt : pts) ptsPoses.push_back(pt ? pt->gameObject().localPosition() : Vec3{});
  eh = keys::MiniGameMeltSpeeds.Read(*world().services().remoteConfig, defaultErimeHizlari.text);
}

void PlayerMiniGameScript::OnDestroy() {
  // Clears the pointer only if it is still this object's; a newer instance may have replaced it,
  // and must stay reachable.
  if (instance == this) instance = nullptr;
}

void PlayerMiniGameScript::PlaceVolumes() {
  for (std::size_t i = 0; i < pts.size() && i < ptsPoses.size(); ++i) {
    if (PolishTrigger* pt = pts[i].get()) pt->gameObject().SetLocalPosition(ptsPoses[i]);
  }
}

int PlayerMiniGameScript::toolNumber() const {
  if (miniGameObjects.empty()) return 0;
  return std::clamp(currentMachineNumber, 0, static_cast<int>(miniGameObjects.size()) - 1);
}

void PlayerMiniGameScript::SetMachine(int machineNumber, MiniGameScript* miniScript) {
  currentMiniGame = Ref<MiniGameScript>(miniScript);
  // Kept unclamped: toolNumber limits it to the tool list and BarTotal to the effect list, which
  // may differ in length.
  currentMachineNumber = machineNumber;
  lastEntryMachineLevel = machineNumber;
  if (GameManager::instance) GameManager::instance->OpenMiniGameCanvas();
  for (const Ref<GameObject>& tool : miniGameObjects) {
    if (GameObject* t = tool.get()) t->SetActive(false);
  }
  TweenSystem& tweens = world().tweens();
  // The volumes are held on their places while the tool settles.
  Ref<PlayerMiniGameScript> self(this);
  // The tweened value is ignored; the tween serves as a 2 second timer whose callback keeps
  // resetting the positions. The callback goes through a handle because it may run after this
  // component is gone.
  tweens.Float(TweenTarget(this), 0, 10, 2.0f, [self](float) {
    if (PlayerMiniGameScript* p = self.get()) p->PlaceVolumes();
  });
  PlaceVolumes();
  if (miniGameObjects.empty()) return;
  if (GameObject* tool = miniGameObjects[static_cast<std::size_t>(toolNumber())].get()) {
    tool->SetActive(true);
    tool->SetLocalScale(Vec3::Zero());
    tweens.Scale(*tool, Vec3::One(), 0.2f).OnComplete([self] {
      if (PlayerMiniGameScript* p = self.get()) p->PlaceVolumes();
    });
  }
}

int PlayerMiniGameScript::BarTotal(int diamondNumber) const {
  const float speed = ClampedAt(eh.meltSpeeds, diamondNumber, 1.0f);
  const float effect = ClampedAt(eh.weaponEffectAmount, currentMachineNumber, 1.0f);
  const float product = speed * effect;
  // Written as a negated test so that a NaN product also ends up here, not just zero and negative
  // ones.
  if (!(product > 0)) return 0;
  const float total = static_cast<float>(totalAmounter) / product;
  // With 90 field diamonds, speed 2 and effect 2, 90 / 4 = 22.5 gives 22. With 10 diamonds and a
  // product of 16, 0.625 truncates to 0 and is raised to 1.
  return std::max(1, keys::SaturatedInt(total));
}

void PlayerMiniGameScript::SetPercentage(float addAmount, int diamondNumber) {
  const int total = BarTotal(diamondNumber);
  if (total <= 0 || !GameManager::instance) return;
  GameManager::instance->CalculatePercentage(addAmount, total, diamondNumber);
}

void PlayerMiniGameScript::AddDiaomnd(int diamondNumber) {
  MiniGameScript* arena = currentMiniGame.get();
  const auto k = static_cast<std::size_t>(diamondNumber);
  // Checked before anything is spawned, so a refused diamond leaves no stray object and no raised
  // counter.
  if (!arena || !miniGameDiamond || k >= arena->diamondPositions.size() ||
      k >= arena->collectedAmounts.size()) {
    log::Warn("a won diamond of kind {} has no arena to go to", diamondNumber);
    return;
  }
  GameObject* point = arena->diamondPositions[k].get();
  if (!point) return;
  TweenSystem& tweens = world().tweens();
  GameObject& won = world().Spawn(miniGameDiamond, Vec3{});
  sound::Play(world(), sound::Sfx::ArenaDiamond);
  collectedDiamonds.emplace_back(&won);
  if (k < miniGameDiamondMaterials.size()) {
    if (auto* look = won.GetComponentInChildren<MeshRenderer>()) look->material = miniGameDiamondMaterials[k];
  }
  if (GameObject* from = diamondInstPosition.get()) won.SetPosition(from->position());
  won.SetParent(point, true);
  won.SetLocalEulerAngles(Vec3::Zero());
  won.SetLocalScale(Vec3::Zero());
  // Swells to 1.2 in 0.2 seconds and settles at 1 by 0.3, just as the jump ends and the slide
  // along the gathering line begins.
  tweens.Scale(won, Vec3::One() * 1.2f, 0.2f);
  tweens.Scale(won, Vec3::One(), 0.1f).SetDelay(0.2f);
  tweens.Jump(won, won.position() - Vec3{1, 0, 0}, 1, 1, 0.3f);
  // Read before the increment, so the first diamond of a kind rests at 0 and the third at 2 *
  // 0.0004 = 0.0008.
  const int before = arena->collectedAmounts[k];
  tweens.LocalMove(won, {static_cast<float>(before) * kWonLineStep, 0, 0}, 0.4f).SetDelay(0.3f);
  const int count = ++arena->collectedAmounts[k];
  if (k < arena->collectedTexts.size()) {
    if (TextLabel* label = arena->collectedTexts[k].get()) label->text = "X" + std::to_string(count);
  }
}

void PlayerMiniGameScript::ExitMiniGame() {
  TweenSystem& tweens = world().tweens();
  for (const Ref<GameObject>& ref : collectedDiamonds) {
    GameObject* won = ref.get();
    if (!won) continue;
    won->SetParent(&gameObject(), true);
    // A diamond won moments ago may still be growing, jumping or waiting to slide, and those
    // tweens would pull against the flight home. The kill has to come before the new move, or it
    // would stop that one as well.
    tweens.Kill(*won);
    Ref<GameObject> handle(won);
    tweens.LocalMove(*won, Vec3::Zero(), 0.2f).OnComplete([handle] {
      if (GameObject* w = handle.get()) w->SetActive(false);
    });
  }
  // The handles can go now, because each completion callback holds its own.
  collectedDiamonds.clear();

  MiniGameScript* arena = currentMiniGame.get();
  if (arena) {
    PlayerController* stack = PlayerController::instance;
    for (std::size_t k = 0; k < arena->collectedAmounts.size(); ++k) {
      const Material* mat = k < miniGameDiamondMaterials.size() ? &miniGameDiamondMaterials[k] : nullptr;
      // Pays by the counter, not by the spawned objects, so a won diamond whose object has
      // vanished still counts. Without a stack the level total still rises.
      for (int n = 0; n < arena->collectedAmounts[k]; ++n) {
        if (stack) stack->AddDiamond(1, mat, true);
        ++diamondsWonInLevel;
        log::Info("AddedAfterMiniGame{}", k);
      }
    }
    arena->FinalCloseObjects();
    // Zeroed after the pay-out, so a second exit from the same arena adds nothing more.
    std::fill(arena->collectedAmounts.begin(), arena->collectedAmounts.end(), 0);
  }

  if (GameManager* gm = GameManager::instance) {
    for (std::size_t i = 0; i < gm->percentages.size(); ++i) {
      gm->percentages[i] = 0;
      // The manager's lists are each checked against their own length, since a bar may lack a
      // label, an image or a given amount.
      if (i < gm->currentGivenAmounts.size()) gm->currentGivenAmounts[i] = 0;
      if (i < gm->amountGivenText.size()) {
        if (UiLabel* label = gm->amountGivenText[i].get()) label->text.clear();
      }
      if (i < gm->percentagesImages.size()) {
        if (UiImage* bar = gm->percentagesImages[i].get()) {
          // Any tween still running on the bar would write over the zero set next.
          tweens.Kill(bar);
          bar->fillAmount = 0;
        }
      }
    }
  }
}

}  // namespace facet

/*
 * Carries out what the offer screens share: the reward request, the scale animations and the
 * completion event. The animations return at once and finish in tween callbacks, which hold a
 * handle to the object and do nothing if it has gone by then.
 */
#include "meta/OfferKit.h"

#include "flow/AdManager.h"
#include "flow/CanReward.h"
#include "level/Keys.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiImage.h"
#include "sound/Sounds.h"

namespace facet {

void ApplyLook(UiImage& image, const SpriteLook& look) {
  image.sprite = look.sprite;
  image.color = look.color;
}

namespace offers {

void AskForReward(CanReward& asker, int rewNumber) {
  if (AdManager* gateway = AdManager::instance) {
    gateway->CallRewarded(asker, rewNumber);
  } else {
    asker.RewardedFailed();
  }
}

void ScaleIn(GameObject& screen, float duration) {
  screen.world().tweens().Scale(screen, 1.0f, duration);
  sound::Play(screen.world(), sound::Sfx::OfferOpen);
}

void CloseAndDeactivate(GameObject& screen) {
  Ref<GameObject> handle(&screen);
  screen.world().tweens().Scale(screen, 0.0f, kScreenTween).OnComplete([handle] {
    if (GameObject* s = handle.get()) s->SetActive(false);
  });
}

void PopOut(GameObject& screen, bool deactivate) {
  TweenSystem& tweens = screen.world().tweens();
  Ref<GameObject> handle(&screen);
  tweens.Scale(screen, 1.1f, 0.2f);
  // Both tweens are queued together; the 0.2 s delay equals the length of the swell, so the shrink
  // follows it and the whole takes 0.3 s. Without `deactivate` the screen stays active at scale 0.
  tweens.Scale(screen, 0.0f, 0.1f).SetDelay(0.2f).OnComplete([handle, deactivate] {
    if (GameObject* s = handle.get(); s && deactivate) s->SetActive(false);
  });
}

void Pop(GameObject& element, float settleDelay) {
  Ref<GameObject> handle(&element);
  // With a settleDelay of 0.1 the element is back at 1 after 0.4 s.
  element.world().tweens().Scale(element, 1.1f, 0.2f).OnComplete([handle, settleDelay] {
    if (GameObject* e = handle.get()) e->world().tweens().Scale(*e, 1.0f, 0.1f).SetDelay(settleDelay);
  });
}

int LevelNumber(World& world) { return keys::Level.Get(*world.services().prefs); }

void SendRewardCompleted(World& world, Params params) {
  world.services().analytics->Event("Rw_Completed", LevelNumber(world), std::move(params));
}

}  // namespace offers
}  // namespace facet

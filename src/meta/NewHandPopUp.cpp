/*
 * Shows progress toward the next hand and runs the screen that offers it. SetImages turns the
 * saved level into a fill and animates the silhouette, while SetForOfferScreen prepares the
 * picture and the three amounts. The offer's buttons end in CloseUI or, through the ad gateway, in
 * GiveReward, which moves the saved hand on. Both set closing_, which blocks further requests
 * until SetForOfferScreen clears it.
 */
#include "meta/NewHandPopUp.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "level/Keys.h"
#include "meta/UpgradeManager.h"
#include "platform/Log.h"
#include "platform/TextFormat.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace facet {

NewHandPopUp* NewHandPopUp::instance = nullptr;

namespace {

void SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

// A hand outside the list shows "+0": with amounts 5 and 8, hand 1 gives "+8" and hand 2 gives
// "+0".
std::string Plus(const std::vector<int>& amounts, int hand) {
  const bool known = hand >= 0 && static_cast<std::size_t>(hand) < amounts.size();
  return "+" + std::to_string(known ? amounts[static_cast<std::size_t>(hand)] : 0);
}

}  // namespace

void NewHandPopUp::OnCreate() {
  ReadFrequency();
  // Only the offer screen registers, so a progress display can't take its place as receiver of the
  // reward.
  if (finalOfferScreen) instance = this;
}

void NewHandPopUp::OnStart() {
  if (!showOnStart) return;
  if (keys::CurrentHandNumber.Get(*world().services().prefs) <= kLastOfferedHand) {
    SetImages();
  } else {
    DisableAll();
  }
}

void NewHandPopUp::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void NewHandPopUp::ReadFrequency() {
  newHandFrequency = keys::NewHandFrequency.Get(*world().services().remoteConfig);
}

// A hand with no sprite leaves the image as it was. The size is divided only after a successful
// reset to the natural size, since dividing the previous result would shrink the image further on
// each call. A divisor of 0 leaves that axis alone.
void NewHandPopUp::TakeSprite(const Ref<UiImage>& image, const std::vector<SpriteLook>& sprites, int hand) {
  UiImage* i = image.get();
  if (!i || hand < 0 || static_cast<std::size_t>(hand) >= sprites.size()) return;
  ApplyLook(*i, sprites[static_cast<std::size_t>(hand)]);
  if (!i->SetNativeSize()) return;
  UiRect& rect = UiRect::Of(i->gameObject());
  if (divideAmount.x != 0) rect.sizeDelta.x /= divideAmount.x;
  if (divideAmount.y != 0) rect.sizeDelta.y /= divideAmount.y;
}

void NewHandPopUp::SetImages() {
  // The end screen's display may fill in before its screen was ever shown, that is before its
  // creation step read the frequency.
  if (!created()) ReadFrequency();
  World& w = world();
  const int hand = keys::CurrentHandNumber.Get(*w.services().prefs);
  TakeSprite(handImage, handSprites, hand);
  TakeSprite(blackHandImage, blackHandSprites, hand);

  const int level = keys::Level.Get(*w.services().prefs);
  const int frequency = keys::NewHandFrequency.Get(*w.services().remoteConfig);
  // Wide arithmetic keeps INT_MIN % -1 defined.
  const int r = frequency == 0 ? level : static_cast<int>(static_cast<std::int64_t>(level) % frequency);
  // A frequency of 0 divides a level above 0 into an infinite fill, which the clamp makes full.
  float fill = newHandFrequency == 0 ? 1.0f : static_cast<float>(r) / static_cast<float>(newHandFrequency);
  log::Info("FillAmountBefore {}", fill);
  // A negative frequency gives a negative fraction, such as 3 / -4, which becomes an empty bar.
  fill = std::clamp(fill, 0.0f, 1.0f);
  // Remainder 0 means a finished round, not an empty one: with frequency 4, level 7 fills the bar
  // to 0.75 and level 8 fills it completely.
  if (r == 0) fill = 1;

  UiImage* silhouette = blackHandImage.get();
  if (!silhouette) return;
  TweenSystem& tweens = w.tweens();
  // A fill still running from an earlier call would write to the same fillAmount as the new one.
  tweens.Kill(silhouette);
  silhouette->fillAmount = 0;
  // The callbacks hold handles and check them each time, because the image or label may be gone
  // before the tween ends.
  Ref<UiImage> bar(silhouette);
  Ref<UiLabel> label = percentageText;
  tweens.To(silhouette, silhouette->fillAmount, fill, 1.0f)
      .SetDelay(0.3f)
      .OnUpdate([bar, label] {
        UiImage* b = bar.get();
        if (UiLabel* l = label.get(); b && l) l->text = "%" + FormatNumber0(b->fillAmount * 100);
      })
      .OnComplete([bar, fill] {
        UiImage* b = bar.get();
        // Only a full bar pulses: it swells to 1.1, waits 0.3 s and settles back to 1.
        if (!b || fill < 1) return;
        GameObject& o = b->gameObject();
        Ref<GameObject> handle(&o);
        o.world().tweens().Scale(o, 1.1f, 0.2f).OnComplete([handle] {
          if (GameObject* h = handle.get()) h->world().tweens().Scale(*h, 1.0f, 0.1f).SetDelay(0.3f);
        });
      });
}

void NewHandPopUp::DisableAll() {
  if (UiImage* i = handImage.get()) SetActive(&i->gameObject(), false);
  if (UiImage* i = blackHandImage.get()) SetActive(&i->gameObject(), false);
  if (UiLabel* l = percentageText.get()) SetActive(&l->gameObject(), false);
}

// Clearing closing_ makes the ad button work again after an earlier close. GotHand goes back to 0
// here and becomes 1 only when the reward arrives.
void NewHandPopUp::SetForOfferScreen() {
  closing_ = false;
  PrefsStore& prefs = *world().services().prefs;
  keys::GotHand.Set(prefs, 0);
  const int hand = keys::CurrentHandNumber.Get(prefs);
  TakeSprite(handImage, handSprites, hand);
  // Both arrays must keep the same order, since index i pairs a label with its amounts.
  const Ref<UiLabel>* labels[] = {&powerAddText, &rateAddText, &rangeAddText};
  const std::vector<int>* amounts[] = {&hpu.powerAddAmount, &hpu.rateAddAmount, &hpu.rangeAddAmount};
  for (int i = 0; i < 3; ++i) {
    if (UiLabel* l = labels[i]->get()) {
      l->text = Plus(*amounts[i], hand);
      l->gameObject().SetLocalScale(Vec3::Zero());
    }
  }
  if (gameObject().activeInHierarchy()) Run(LabelSequence());
}

// Power, then range, then rate.
Sequence NewHandPopUp::LabelSequence() {
  // The pops start about 0.2, 0.4 and 0.6 s in, each label growing from the zero scale that
  // SetForOfferScreen gave it.
  for (const Ref<UiLabel>* label : {&powerAddText, &rangeAddText, &rateAddText}) {
    co_await Wait{0.2f};
    if (UiLabel* l = label->get()) offers::Pop(l->gameObject(), 0.1f);
  }
}

void NewHandPopUp::CallRewarded() {
  if (!closing_) offers::AskForReward(*this, kRewardNumber);
}

// The screen shrinks to nothing but is not switched off here.
void NewHandPopUp::CloseUI() {
  closing_ = true;
  world().tweens().Scale(gameObject(), 0.0f, offers::kScreenTween);
}

void NewHandPopUp::GiveReward() {
  log::Info("HandGive");
  World& w = world();
  PrefsStore& prefs = *w.services().prefs;
  keys::GotHand.Set(prefs, 1);
  keys::HandRejected.Set(prefs, 0);
  keys::CurrentHandNumber.Add(prefs, 1);
  closing_ = true;
  w.tweens().Scale(gameObject(), 0.0f, offers::kScreenTween);
  // The shop's progress display sits on the same object as its UpgradeManager, so it is found
  // through that.
  if (UpgradeManager* shop = UpgradeManager::instance) {
    if (auto* display = shop->gameObject().GetComponent<NewHandPopUp>()) display->DisableAll();
  }
  const int level = offers::LevelNumber(w);
  offers::SendRewardCompleted(w, Params().Add("NewHand", level));
}

}  // namespace facet

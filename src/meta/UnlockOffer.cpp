/*
 * Holds what the unlock offers have in common: the decision to show, the request for the
 * advertisement and the ways off the screen. A derived offer must have onPopUpLevel set before it
 * calls Decide, which reads it and calls back into that offer's Set when the screen is due.
 */
#include "meta/UnlockOffer.h"

#include <string>

#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace facet {

PrefsStore& UnlockOffer::prefs() const { return *world().services().prefs; }
const RemoteConfig& UnlockOffer::remote() const { return *world().services().remoteConfig; }

void UnlockOffer::SetText(const Ref<UiLabel>& label, std::string text) {
  if (UiLabel* l = label.get()) l->text = std::move(text);
}

void UnlockOffer::SetLook(const Ref<UiImage>& image, const std::vector<SpriteLook>& looks, int index) {
  UiImage* i = image.get();
  // An index outside the list leaves the picture with the look it has.
  if (i && index >= 0 && static_cast<std::size_t>(index) < looks.size()) {
    ApplyLook(*i, looks[static_cast<std::size_t>(index)]);
  }
}

void UnlockOffer::CallRewarded() {
  if (!granted_) offers::AskForReward(*this, RewardNumber());
}

void UnlockOffer::CloseUI() { offers::CloseAndDeactivate(gameObject()); }

void UnlockOffer::Decide(bool offered, const keys::IntKey& gotFlag) {
  // The cap is tested first, so an offer beyond its cap leaves the got flag as it was, even on a
  // level outside the list.
  if (!offered) {
    gameObject().SetActive(false);
  } else if (!onPopUpLevel) {
    gotFlag.Set(prefs(), 0);
    gameObject().SetActive(false);
  } else if (gotFlag.Get(prefs()) == 0) {
    offers::ScaleIn(gameObject());
    Set();
  } else {
    gameObject().SetActive(false);
  }
}

void UnlockOffer::PopOutGranted() {
  offers::PopOut(gameObject(), false);
  if (UiButton* button = GetButton.get()) button->SetEnabled(false);
}

Sequence UnlockOffer::LabelPop(Ref<GameObject> label) {
  // The label is held by handle and looked up after the wait, because it may be gone by then.
  co_await Wait{0.2f};
  if (GameObject* l = label.get()) offers::Pop(*l, 0.1f);
}

}  // namespace facet

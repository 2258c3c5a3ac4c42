/*
 * Settles at creation whether this form of the offer shows on the level, then checks at the start
 * step and on every update whether the drum still has room. A press goes out through CallRew, and
 * the reward comes back through GiveReward, which feeds the stack. Both granted_ and closing_ are
 * only ever set, never cleared, and either one stops OnUpdate from closing the offer again while
 * it leaves.
 */
#include "meta/StartWithMore.h"

#include "level/Keys.h"
#include "level/Tuning.h"
#include "meta/OfferKit.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "runner/PlayerController.h"

namespace facet {

StartWithMore* StartWithMore::instanceOne = nullptr;
StartWithMore* StartWithMore::instanceTwo = nullptr;

void StartWithMore::OnCreate() {
  offers::RegisterForm(this, sideUI);
  const OpenWithMoreLevels record =
      keys::AddMoreLevels.Read(*world().services().remoteConfig, defaultStartWithMoreLevels.text);
  const int level = keys::Level.Get(*world().services().prefs);
  if (IsOfferLevel(record.levels, level)) openPopUpLevel = true;
  if (!openPopUpLevel) {
    // The empty test must come before front(). With a list starting at 5, level 5 fails the
    // comparison and level 6 passes.
    const bool sideShows = sideUI && !record.levels.empty() && level > record.levels.front() &&
                           keys::SideAddMore.Get(*world().services().remoteConfig) != 0;
    if (!sideShows) gameObject().SetActive(false);
    return;
  }
  if (sideUI) {
    gameObject().SetActive(false);
  } else {
    offers::ScaleIn(gameObject());
  }
}

// By the start step every creation step has run, the stack's too: the drum is looked at here.
void StartWithMore::OnStart() {
  if (const PlayerController* stack = PlayerController::instance; stack && stack->StartFillsDrum()) {
    // Switched off without the shrink. The flag keeps OnUpdate from closing it again should the
    // object be switched back on.
    closing_ = true;
    gameObject().SetActive(false);
  }
}

void StartWithMore::OnUpdate() {
  if (granted_ || closing_) return;
  if (const PlayerController* stack = PlayerController::instance; stack && stack->StartFillsDrum()) CloseUI();
}

void StartWithMore::OnDestroy() { offers::ForgetForms(this); }

void StartWithMore::CallRew() {
  if (!granted_) offers::AskForReward(*this, sideUI ? kSideRewardNumber : kPopUpRewardNumber);
}

void StartWithMore::CloseUI() {
  closing_ = true;
  offers::CloseAndDeactivate(gameObject());
}

void StartWithMore::GiveReward() {
  // Set before the diamonds go in: they may fill the drum, and OnUpdate would then start CloseUI
  // on top of the pop below.
  granted_ = true;
  // Three steps of one diamond each, every one within the stack's bounds.
  if (PlayerController* stack = PlayerController::instance) {
    for (int i = 0; i < kDiamonds; ++i) stack->AddDiamond(1, nullptr, false);
  }
  offers::PopOut(gameObject(), true);
}

}  // namespace facet

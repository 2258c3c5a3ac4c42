#include "meta/DoubleShotPopUp.h"

#include <string>

#include "level/Keys.h"
#include "meta/OfferKit.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"

namespace facet {

DoubleShotPopUp* DoubleShotPopUp::instanceOne = nullptr;
DoubleShotPopUp* DoubleShotPopUp::instanceTwo = nullptr;
StartWithMore* StartWithMore::instanceOne = nullptr;
StartWithMore* StartWithMore::instanceTwo = nullptr;

namespace {

template <typename T>
void Register(T* self, bool side) {
  (side ? T::instanceOne : T::instanceTwo) = self;
}

template <typename T>
void Forget(T* self) {
  offers::Forget(T::instanceOne, self);
  offers::Forget(T::instanceTwo, self);
}

}  // namespace

// ---- Double shot ----------------------------------------------------------------------------

void DoubleShotPopUp::OnCreate() { Register(this, sideUI); }
void DoubleShotPopUp::OnDestroy() { Forget(this); }

void DoubleShotPopUp::CallRew() {
  if (!granted_) offers::AskForReward(*this, sideUI ? kSideRewardNumber : kPopUpRewardNumber);
}

void DoubleShotPopUp::CloseUI() { offers::CloseAndDeactivate(gameObject()); }

// The second roller raises every gate, machine and barrel line at once, even inside a
// mini-game, where it waits to open until the arena is left.
void DoubleShotPopUp::GiveReward() {
  granted_ = true;
  if (PlayerMovement* runner = PlayerMovement::instance) runner->OpenSeconRoller();
  offers::PopOut(gameObject(), true);
  offers::SendRewardCompleted(world(), Params().Add("DoubleShoot", std::string(sideUI ? "SideUI" : "PopUp")));
}

// ---- Bigger start ---------------------------------------------------------------------------

void StartWithMore::OnCreate() {
  Register(this, sideUI);
  const OpenWithMoreLevels record =
      keys::AddMoreLevels.Read(*world().services().remoteConfig, defaultStartWithMoreLevels.text);
  const int level = keys::Level.Get(*world().services().prefs);
  if (IsOfferLevel(record.levels, level)) openPopUpLevel = true;
  if (!openPopUpLevel) {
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

void StartWithMore::OnDestroy() { Forget(this); }

void StartWithMore::CallRew() {
  if (!granted_) offers::AskForReward(*this, sideUI ? kSideRewardNumber : kPopUpRewardNumber);
}

void StartWithMore::CloseUI() { offers::CloseAndDeactivate(gameObject()); }

void StartWithMore::GiveReward() {
  granted_ = true;
  // Three steps of one diamond each, every one within the stack's bounds.
  if (PlayerController* stack = PlayerController::instance) {
    for (int i = 0; i < kDiamonds; ++i) stack->AddDiamond(1, nullptr, false);
  }
  offers::PopOut(gameObject(), true);
}

}  // namespace facet

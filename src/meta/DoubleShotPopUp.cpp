#include "meta/DoubleShotPopUp.h"

#include <string>

#include "meta/OfferKit.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "runner/PlayerMovement.h"

namespace facet {

DoubleShotPopUp* DoubleShotPopUp::instanceOne = nullptr;
DoubleShotPopUp* DoubleShotPopUp::instanceTwo = nullptr;

void DoubleShotPopUp::OnCreate() { offers::RegisterForm(this, sideUI); }
void DoubleShotPopUp::OnDestroy() { offers::ForgetForms(this); }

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

}  // namespace facet

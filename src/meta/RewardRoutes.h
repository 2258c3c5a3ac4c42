// Who the ad gateway calls back for the offers' reward numbers: the single instances the offers
// register. The level-end multiplier (3) is the game flow's own and is not routed here.
//
//   0 UpgradeManager       1 DoubleShotPopUp side      2 DoubleShotPopUp pop-up
//   4 NewHandPopUp         5 MachineStartLevelPopUp    6 NewDiamondPopUp
//   7 NewRollerPopUp       8 StartWithMore side        9 StartWithMore pop-up
//   10 CollectablePopUp (the roller upgrade)
#pragma once

namespace facet {

class CanReward;

// The receiver of a completed advertisement for `rewNumber`; null when none is registered.
CanReward* OfferCompletionReceiver(int rewNumber);
// The receiver told of a failed or skipped advertisement; null for the offers that ignore
// failures (5 to 10) and when none is registered.
CanReward* OfferFailureReceiver(int rewNumber);

}  // namespace facet

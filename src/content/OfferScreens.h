// The screens of the upgrades and the offers, with their scene values:
//   the start screen: the upgrade shop (two buttons at the bottom, and the next hand's progress
//     above them), the four unlock offers, the bigger-start pop-up and the double-shot pop-up;
//   a side strip: the double-shot and bigger-start side buttons;
//   the win screen: the next hand's progress; above it, the new-hand offer screen.
// The start screen's offers stand in its upper half and the new-hand offer above the win
// screen's continue button, so a tap on the start screen's middle, or on continue, always
// reaches those.
//
// The game ships no art: the hands are medallions in each hand's colour, the rollers drums in
// each roller's colour.
#pragma once

namespace facet {
class GameManager;
class GameObject;
class World;
}  // namespace facet

namespace facet::content {

// Object names, for the autoplayer and the tests that press them.
inline constexpr const char* kPowerUpgradeButton = "PowerUpgradeButton";
inline constexpr const char* kCountUpgradeButton = "CountUpgradeButton";
inline constexpr const char* kUpgradeShop = "UpgradeShop";
inline constexpr const char* kHandProgress = "HandProgress";  // on the shop and on the win screen
inline constexpr const char* kNewHandPopUp = "NewHandPopUp";
inline constexpr const char* kNewDiamondPopUp = "NewDiamondPopUp";
inline constexpr const char* kNewRollerPopUp = "NewRollerPopUp";
inline constexpr const char* kCollectablePopUp = "CollectablePopUp";
inline constexpr const char* kMachinePopUp = "MachineStartLevelPopUp";
inline constexpr const char* kStartWithMorePopUp = "StartWithMorePopUp";
inline constexpr const char* kStartWithMoreSide = "StartWithMoreSide";
inline constexpr const char* kDoubleShotPopUp = "DoubleShotPopUp";
inline constexpr const char* kDoubleShotSide = "DoubleShotSide";
inline constexpr const char* kOfferGetButton = "GetButton";    // asks for the advertisement
inline constexpr const char* kOfferLoseButton = "LoseButton";  // no thanks
inline constexpr const char* kOfferCloseButton = "CloseButton";
// What those three buttons say, on every offer screen.
inline constexpr const char* kOfferGetText = "Watch ad";
inline constexpr const char* kOfferLoseText = "No thanks";
inline constexpr const char* kOfferCloseText = "\u00d7";
inline constexpr const char* kRollerModels = "RollerModels";  // AddRollerModels' object

// Builds the screens and sets the game flow's fields for them: canvasPopUp, newHandPopUp,
// handPercentageObject, doubleShootPopUp and doubleShootSideUI. Call after BuildScreens.
void BuildOfferScreens(World& world, GameManager& gm);

// Puts the roller models under `parent`: an object wearing the default drum, with a
// MachineObjectSetter and one differently dressed drum per later roller, all of unit size along
// x like the drum mesh. With `showcaseMachine` it shows the roller after the owned one.
GameObject& AddRollerModels(GameObject& parent, bool showcaseMachine);

}  // namespace facet::content

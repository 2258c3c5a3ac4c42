// The player's stack: the diamonds on the drum, the rollers that widen as the stack grows, the
// hands, the power of each hit on a locked gate, and what the ground below the vehicle is.
//
// Every diamond and roller exists from the start; changing the count only shows, hides and
// scales them. The count stays between 1 and the number of slots; one roller is shown for each
// started group of 16 diamonds (slots 16k to 16k + 15 sit on roller k).
//
// Three rays go straight down from the vehicle every frame: a no-press area below stops prints
// (cantPress), a multiplier zone spins the drum faster (multiplying; any other tag on that layer
// is a reverse zone, reverseMultiplying) and a doubler takes the prints (doubling, db). A flag of
// the multiplier layer is cleared only by leaving the layer.
//
// The second roller of the double shot carries its own PlayerController marked isSecondRoller:
// it mirrors the main stack's count and hands and fires the finish rays too, but reacts to no
// trigger, and nobody reads its flags. PlayerController::instance is the main stack.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class Doubler;
class MiniGameScript;
struct Material;

class PlayerController : public Component {
 public:
  static PlayerController* instance;
  static constexpr int kDiamondsPerRoller = 16;
  static constexpr float kDiamondScale = 150;     // a shown diamond's local scale on every axis
  static constexpr float kPipeScale = 136.2401f;  // the pipe's scale at rest, popped back to after an arena

  // Scene values.
  std::vector<Ref<GameObject>> diamondsInside;  // in slot order; each has a DropObject as first child
  std::vector<Ref<GameObject>> rollersInside;   // side by side, in the order they are added
  std::vector<float> rollerHeadPositionZ;       // entry k: the head's local z with k + 1 rollers
  Ref<GameObject> rollerHead;
  Ref<GameObject> leftHand;  // hidden during the mini-game; its children, where it has them, are
                             // the left glove's variants by hand number
  Ref<GameObject> miniGameObjects, mainObject;
  Ref<GameObject> pipe;               // the collector pipe
  std::uint32_t finalLayer = 0;       // the finish barrels
  float powerUpgradeAmounter = 0.1f;  // power per unit of a fire-power gate's number
  std::uint32_t basilamazAlani = 0;
  std::uint32_t multiplierZone = 0;
  std::uint32_t doublerLayer = 0;
  float difXStart = 0.5f;  // how far below a climbing surface its prints are laid
  Ref<GameObject> inGameRwParticle;
  std::vector<Ref<GameObject>> handsInside;  // one per hand number
  bool isSecondRoller = false;
  Ref<PlayerController> secondRoller;
  Ref<GameObject> secondHands;

  // Slots, recorded once before the first frame.
  std::vector<Vec3> diamondPositions, diamondAngles;

  // State.
  int currentDiamondAmountInside = 1;
  int currentWidth = 1;
  float power = 1;
  bool multiplying = false;
  bool reverseMultiplying = false;
  bool multiplyRewarding = false;
  bool cantPress = false;
  Doubler* db = nullptr;
  bool doubling = false;

  void AddDiamond(int addAmounter, const Material* mat, bool fromMiniGame);
  void PowerUpgrader(float addAmounter) { power += powerUpgradeAmounter * addAmounter; }
  void CountUpgradeFromUI();
  void PowerUpgradeFromUI();
  void SetPowerStart();
  void SetHands();
  void StartDiamonds();
  void SetSecondDiamonds(int diamondAmounter);
  void MiniGameEntered(int level, MiniGameScript* megeam);
  void MiniGameFinished();
  void FinalShooter();

  int slotCount() const { return static_cast<int>(diamondsInside.size()); }
  // Every start fills the drum: the first diamond and the bought ones ("StartDiamondAmount")
  // reach every slot, so a diamond more at the start has nowhere to go.
  bool StartFillsDrum() const;
  // How many diamonds the drum shows: shown slots with a model on show (an enabled renderer on
  // an object active in the scene). Outside the mini-game it equals the count.
  int VisibleDiamondModels() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void RecordSlots();
  void PlaceSlots();
  void SetWidth();
  void SetPipeOn(bool on);
  void CastGroundRays();
  Sequence CloseInGameReward();

  bool slotsRecorded_ = false;
};

}  // namespace facet

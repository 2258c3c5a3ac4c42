// The weapon machine of an arena. Bodies that the vehicle's pipe collects on the road fly into
// its intake, and each adds 1 power. The machine climbs a list of power thresholds: its weapon
// index is the last threshold the power has reached (0 below the first), its bar shows the way
// from that threshold to the next (full at the last), its label shows "Level " and index + 1,
// and the weapon model on show follows the index. Each feed shakes the machine body, unless a
// shake is running.
//
// `level` is what the vehicle reads at the arena's entry as its polishing tool: only feeds write
// it, so before the first feed it keeps the scene's value. The start power is the threshold of the
// saved machine number, which the machine offer raises; a number beyond the list takes the last.
// Opening the double shot makes the thresholds steeper once (IncreaseDifficulty).
#pragma once

#include <vector>

#include "level/TextResource.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class TextLabel;
class WorldFillBar;

class MachineScript : public Component {
 public:
  // Scene values.
  std::vector<Ref<GameObject>> weaponsInside;  // the weapon models, by weapon number
  Ref<WorldFillBar> fillBar;
  Ref<TextLabel> levelText;
  Ref<GameObject> machineRenderer;  // the body that shakes; it stands on the machine's origin
  Ref<GameObject> particleObj;      // the effects below it restart with every shake
  Ref<GameObject> newText;          // shown when a weapon beyond the best ever is reached
  TextResource defaultWeaponPowers;
  int level = 0;  // the weapon number reached; the scene gives its value before any feed

  // State.
  std::vector<int> powerNeededForEachWeapon;  // the thresholds in force, ascending
  int currentWeaponNumber = 0;                // the weapon on show
  std::vector<Vec3> weaponScales;             // each model's scale as authored
  float currentPower = 0;
  Vec3 startScale, startRot;  // the body's scale and angles as authored
  bool difIncreased = false;
  bool shaking = false;

  // Back to the start power of the saved machine number; the power fed so far is dropped.
  void SetLevel();
  // Thresholds times "double_shot_increase_multiplier_mini_game", once; then SetLevel.
  void IncreaseDifficulty();
  void AddPower(float addAmount);

  // The weapon index and the bar's fill at `power` under `thresholds`. An empty list gives 0 and
  // an empty bar; power below the first threshold shows an empty bar, never a negative one.
  static int WeaponIndex(const std::vector<int>& thresholds, float power);
  static float Fill(const std::vector<int>& thresholds, float power);

 protected:
  void OnStart() override;

 private:
  void ShowFill();
  void ShowLevel(int index);
  void SetWeapons();
  Sequence Shake();
};

}  // namespace facet

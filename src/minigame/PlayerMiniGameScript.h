// The vehicle's side of the mini-game: its polishing tools, the fill bars of the three kinds, the
// won diamonds, and the pay-out when it leaves the arena.
//
// A visit starts with SetMachine (the tool is the arena machine's level, read at the entry) and
// ends with ExitMiniGame. Each diamond leaving a polishing volume passes its melt amount on
// (SetPercentage); a kind's bar fills once per `total` units of amount, where
//
//   total = field diamonds / (melt speed of the kind * effect of the tool), truncated,
//
// so a larger field takes more polishing per won diamond, and faster kinds and stronger tools
// take less. The game flow keeps the fills and calls AddDiaomnd when a bar fills; the won diamond
// jumps out of the vehicle to the arena's gathering point of its kind. On leaving, every won
// diamond joins the stack with the material of its kind.
//
// A machine level beyond the tools, or beyond the tuning's tool effects, uses the last one. A
// total that comes out below 1 counts as 1 (every full-amount diamond then wins one), and a kind
// whose melt speed or tool effect is 0 or less never fills: the bar is never divided by zero.
#pragma once

#include <vector>

#include "level/TextResource.h"
#include "level/Tuning.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/World.h"
#include "platform/render/Material.h"

namespace facet {

class MiniGameScript;
class PolishTrigger;

class PlayerMiniGameScript : public Component {
 public:
  static PlayerMiniGameScript* instance;

  // Scene values.
  std::vector<Ref<GameObject>> miniGameObjects;  // the polishing tools, by tool number
  std::vector<Ref<PolishTrigger>> pts;           // every polishing volume of every tool
  TextResource defaultErimeHizlari;
  Template miniGameDiamond;  // a won diamond
  Ref<GameObject> diamondInstPosition;
  std::vector<Material> miniGameDiamondMaterials;  // per kind

  // State.
  std::vector<Vec3> ptsPoses;  // the volumes' local positions as authored
  int totalAmounter = 0;       // field diamonds of the arena being played
  ErimeHizlari eh;
  Ref<MiniGameScript> currentMiniGame;
  int currentMachineNumber = 0;                    // the machine level of this visit, as read at the entry
  std::vector<Ref<GameObject>> collectedDiamonds;  // won in this visit

  // For the headless run: the machine level read at the last entry in this level (-1 before
  // any), and the diamonds won in this level's visits, counted as they join the stack.
  int lastEntryMachineLevel = -1;
  int diamondsWonInLevel = 0;

  void SetMachine(int machineNumber, MiniGameScript* miniScript);
  void SetPercentage(float addAmount, int diamondNumber);
  void AddDiaomnd(int diamondNumber);
  void ExitMiniGame();

  // The tool in use: the machine level, at most the last tool.
  int toolNumber() const;
  // Units of melt amount of a kind per won diamond with the current arena and machine level;
  // 0 when that kind cannot fill.
  int BarTotal(int diamondNumber) const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void PlaceVolumes();
};

}  // namespace facet

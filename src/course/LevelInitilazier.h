// The level builder: when the level scene is created it reads the level order and the gate
// coefficients, picks the level file at the saved position of the order, and spawns the course.
// Every copy is spawned at the scene root and gets its fields before its own start step.
#pragma once

#include <vector>

#include "level/CourseFixtures.h"
#include "level/LevelData.h"
#include "level/LevelInPlay.h"
#include "level/TextResource.h"
#include "platform/World.h"

namespace facet {

class SingleDoorScript;

class LevelInitilazier : public Component, public LevelInPlay {
 public:
  static LevelInitilazier* instance;

  // Templates, set in the scene.
  Template platformPrefab;
  Template doorPrefab;
  Template pervaneDoorPrefab;  // propeller gate
  Template climberDoorPrefab;
  Template miniGamePrefab;
  Template finishPrefab;   // with its barrel line
  Template basilamazAlan;  // no-press area
  Template multiplierPrefab;
  Template doublerPrefab;
  Template reverseMultiPrefab;
  Template tumsekMultiPrefab;  // bump multiplier
  Template inGameVarilPrefab;  // in-game barrel
  Template propellarPrefab;
  // The fixtures of the file beside the level file.
  Template engelPrefab;        // obstacle, a unit block scaled by the file
  Template backSpeederPrefab;  // slow zone, unit
  Template speedUpPrefab;      // fast zone, unit
  Template holeGridPrefab;     // a HoleParents with its hole template

  std::vector<TextResource> levelJsons;  // the shipped level files, indexed by the level order
  TextResource defaultLevelFunnel;       // default text of "LevelFunnel"
  TextResource defaultCoefficients;      // default text of "DoorCoefficients"
  // The fixtures file beside each level file, by the same index; an empty text means none.
  std::vector<TextResource> fixtureJsons;

  // Set once, when the scene is created (with LevelInPlay's level and gate factor).
  std::vector<int> funnelList;  // the level order
  CourseFixtures _currentFixtures;

  // The funnel position built, after an out-of-range "LevelPref" was brought into the order.
  int builtPosition() const { return builtPosition_; }
  // The index into levelJsons of the file built, or -1 when no shipped file could be used.
  int builtFile() const { return builtFile_; }

  // The level choice for the advance from this level: level::ChooseNextPosition over this order.
  int ChooseNextLevel() override;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ReadOrder();
  void ReadCoefficient();
  void PickLevel();
  void ReadFixtures();
  void SpawnCourse();
  void SpawnFixtures(const std::vector<SingleDoorScript*>& gates);

  int builtPosition_ = 0;
  int builtFile_ = -1;
};

}  // namespace facet

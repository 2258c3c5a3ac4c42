// The level record: where everything on one course stands, and the numbers its gates and
// barrels start with. A level file is this record written by the record serializer on one line,
// keys in field order (see LevelFile.h).
//
// Parallel lists: the nine gate lists (DoorPositions .. climberDoor) describe gate i at entry i;
// each position list and its scale, power or rotation list go together the same way.
#pragma once

#include <vector>

#include "level/DoorType.h"
#include "platform/Math.h"
#include "platform/RecordFields.h"

namespace facet {

struct LevelData {
  std::vector<Vec3> DoorPositions;
  std::vector<float> doorAmount;       // the number each gate starts with
  std::vector<float> lockAmount;       // above 0: the gate is locked with that power
  std::vector<bool> doorMoveBools;     // the gate sweeps sideways
  std::vector<bool> questionMarkDoor;  // "?" instead of the number while locked
  std::vector<bool> closedDoor;        // face folded away until the lock is shot open
  std::vector<DoorType> doorTypes;
  std::vector<bool> pervaneDoor;  // propeller gate
  std::vector<bool> climberDoor;  // climber gate
  std::vector<Vec3> platformPositions;
  std::vector<Vec3> platformScales;
  std::vector<Vec3> miniGamePositions;
  std::vector<Vec3> doublerPositions;
  std::vector<Vec3> basilamazPositions;  // no-press areas
  std::vector<Vec3> basilamazScales;
  std::vector<Vec3> multiplierPositions;
  std::vector<Vec3> multiplierScales;
  std::vector<Vec3> tumsekMultiplierPositions;  // bump multipliers
  std::vector<Vec3> tumsekMultiplierScales;
  std::vector<Vec3> reverseMultiplierPositions;
  std::vector<Vec3> reverseMultiplierScales;
  std::vector<Vec3> inGameVarilPositions;  // in-game barrels
  std::vector<float> inGameVarilPowers;
  std::vector<Vec3> propellerPoses;
  std::vector<Vec3> propellerRots;  // Euler angles in degrees
  Vec3 finishPosition;

  friend bool operator==(const LevelData&, const LevelData&) = default;
};

FACET_RECORD(LevelData, DoorPositions, doorAmount, lockAmount, doorMoveBools, questionMarkDoor, closedDoor,
             doorTypes, pervaneDoor, climberDoor, platformPositions, platformScales, miniGamePositions,
             doublerPositions, basilamazPositions, basilamazScales, multiplierPositions, multiplierScales,
             tumsekMultiplierPositions, tumsekMultiplierScales, reverseMultiplierPositions,
             reverseMultiplierScales, inGameVarilPositions, inGameVarilPowers, propellerPoses, propellerRots,
             finishPosition)

}  // namespace facet

#include "course/LevelInitilazier.h"

#include <string>

#include "combat/SingleDoorScript.h"
#include "course/LevelChoice.h"
#include "finish/SingleVaril.h"
#include "level/Keys.h"
#include "level/LevelFile.h"
#include "platform/Log.h"
#include "platform/services/Services.h"

namespace facet {

LevelInitilazier* LevelInitilazier::instance = nullptr;

void LevelInitilazier::OnCreate() {
  instance = this;
  LevelInPlay::instance = this;
  ReadOrder();
  ReadCoefficient();
  PickLevel();
  ReadFixtures();
  SpawnCourse();
}

void LevelInitilazier::OnDestroy() {
  if (instance == this) instance = nullptr;
  if (LevelInPlay::instance == this) LevelInPlay::instance = nullptr;
}

int LevelInitilazier::ChooseNextLevel() {
  Services& services = world().services();
  return level::ChooseNextPosition(*services.prefs, *services.random, static_cast<int>(funnelList.size()));
}

// The level order: the remote text, else the shipped default. An empty remote order counts as
// none; an order that is empty even then plays every shipped level in turn.
void LevelInitilazier::ReadOrder() {
  const RemoteConfig& remote = *world().services().remoteConfig;
  LevelFunnelData order = keys::LevelFunnel.Read(remote, defaultLevelFunnel.text);
  if (order.levelFunnel.empty() && remote.Has(keys::LevelFunnel.name)) {
    log::Warn("remote {} is empty; using the shipped default", keys::LevelFunnel.name);
    order = ParseTuning<LevelFunnelData>(defaultLevelFunnel.text, defaultLevelFunnel.name);
  }
  if (order.levelFunnel.empty()) {
    log::Error("no level order in {}; playing the {} shipped levels in turn", defaultLevelFunnel.name,
               levelJsons.size());
    for (std::size_t i = 0; i < levelJsons.size(); ++i) order.levelFunnel.push_back(static_cast<int>(i));
  }
  funnelList.insert(funnelList.end(), order.levelFunnel.begin(), order.levelFunnel.end());
}

// The gates' coefficient for this level number: clamped lookup, and an entry of 0 counts as 1.
// An empty remote list counts as none; with no entries at all the gates keep their lock power.
void LevelInitilazier::ReadCoefficient() {
  Services& services = world().services();
  const RemoteConfig& remote = *services.remoteConfig;
  DoorCoefficients coefficients = keys::DoorCoefficients.Read(remote, defaultCoefficients.text);
  if (coefficients.doorCoefficients.empty() && remote.Has(keys::DoorCoefficients.name)) {
    log::Warn("remote {} is empty; using the shipped default", keys::DoorCoefficients.name);
    coefficients = ParseTuning<DoorCoefficients>(defaultCoefficients.text, defaultCoefficients.name);
  }
  if (coefficients.doorCoefficients.empty()) log::Error("no door coefficients; gates keep their lock power");
  float entry = ClampedAt(coefficients.doorCoefficients, keys::Level.Get(*services.prefs), 1.0f);
  doorCoef = entry == 0 ? 1.0f : entry;
}

// The level at the saved position. A position outside the order, an order entry that names no
// shipped file, or a file that does not read as a whole level falls back to the first shipped
// file that does, and to an empty course (just the finish) when none does.
void LevelInitilazier::PickLevel() {
  const int count = static_cast<int>(funnelList.size());
  int p = keys::LevelPref.Get(*world().services().prefs);
  if (count > 0 && (p < 0 || p >= count)) {
    int clamped = p < 0 ? 0 : count - 1;
    log::Warn("LevelPref {} is outside the level order of {}; building position {}", p, count, clamped);
    p = clamped;
  }
  builtPosition_ = count > 0 ? p : 0;

  auto tryFile = [&](int f) {
    if (f < 0 || f >= static_cast<int>(levelJsons.size())) return false;
    std::string error;
    const TextResource& file = levelJsons[static_cast<std::size_t>(f)];
    std::optional<LevelData> data = level::ReadLevelFile(file.text, &error);
    if (!data) {
      log::Error("level file {} ({}) is broken: {}", f, file.name, error);
      return false;
    }
    _currentLevel = *std::move(data);
    builtFile_ = f;
    return true;
  };

  int wanted = count > 0 ? funnelList[static_cast<std::size_t>(builtPosition_)] : -1;
  if (count > 0 && (wanted < 0 || wanted >= static_cast<int>(levelJsons.size()))) {
    log::Error("level order position {} names level file {}, but there are {}", builtPosition_, wanted,
               levelJsons.size());
  }
  if (tryFile(wanted)) return;
  for (int f = 0; f < static_cast<int>(levelJsons.size()); ++f) {
    if (f != wanted && tryFile(f)) {
      log::Warn("building level file {} ({}) instead", f, levelJsons[static_cast<std::size_t>(f)].name);
      return;
    }
  }
  log::Error("no shipped level file can be read; building an empty course");
  _currentLevel = LevelData{};
  builtFile_ = -1;
}

// Parallel lists were checked to be equally long when the file was read. Copies keep their
// template's rotation, which the templates leave as identity, except the propellers.
void LevelInitilazier::SpawnCourse() {
  World& w = world();
  const LevelData& level = _currentLevel;
  auto spawn = [&](const Template& tmpl, Vec3 position) -> GameObject* {
    if (!tmpl) return nullptr;  // a scene without this template builds none of it
    return &w.Spawn(tmpl, position);
  };
  // Positions are world positions; scales replace the copy's own scale.
  auto spawnScaled = [&](const Template& tmpl, Vec3 position, Vec3 scale) {
    if (GameObject* o = spawn(tmpl, position)) o->SetLocalScale(scale);
  };

  log::Info("platforms: {}", level.platformPositions.size());
  for (std::size_t i = 0; i < level.platformPositions.size(); ++i) {
    if (GameObject* o = spawn(platformPrefab, level.platformPositions[i])) {
      o->SetName(std::to_string(i));
      o->SetLocalScale(level.platformScales[i]);
    }
  }

  std::vector<SingleDoorScript*> gates(level.DoorPositions.size(), nullptr);
  for (std::size_t i = 0; i < level.DoorPositions.size(); ++i) {
    const bool pervane = level.pervaneDoor[i], climber = level.climberDoor[i];
    const Template& tmpl = pervane ? pervaneDoorPrefab : climber ? climberDoorPrefab : doorPrefab;
    GameObject* o = spawn(tmpl, level.DoorPositions[i]);
    if (!o) continue;
    auto* door = o->GetComponentInChildren<SingleDoorScript>(true);
    if (!door) {
      log::Error("gate template {} has no gate component", tmpl.name);
      continue;
    }
    door->amount = level.doorAmount[i];
    door->movingDoor = level.doorMoveBools[i];
    door->questionMarkedDoor = level.questionMarkDoor[i];
    door->closedDoor = level.closedDoor[i];
    if (climber) door->closedDoor = true;  // a climber gate always starts shut
    door->lockPower = level.lockAmount[i];
    door->_doorType = level.doorTypes[i];
    gates[i] = door;
  }
  SpawnFixtures(gates);

  for (Vec3 p : level.miniGamePositions) spawn(miniGamePrefab, p);
  for (std::size_t i = 0; i < level.basilamazPositions.size(); ++i) {
    spawnScaled(basilamazAlan, level.basilamazPositions[i], level.basilamazScales[i]);
  }
  for (std::size_t i = 0; i < level.multiplierPositions.size(); ++i) {
    Vec3 scale = level.multiplierScales[i];
    if (scale.x < 10) spawnScaled(multiplierPrefab, level.multiplierPositions[i], scale);
  }
  for (std::size_t i = 0; i < level.tumsekMultiplierPositions.size(); ++i) {
    spawnScaled(tumsekMultiPrefab, level.tumsekMultiplierPositions[i], level.tumsekMultiplierScales[i]);
  }
  for (Vec3 p : level.doublerPositions) spawn(doublerPrefab, p);
  for (std::size_t i = 0; i < level.inGameVarilPositions.size(); ++i) {
    GameObject* o = spawn(inGameVarilPrefab, level.inGameVarilPositions[i]);
    if (!o) continue;
    if (auto* varil = o->GetComponentInChildren<SingleVaril>(true)) {
      varil->power = level.inGameVarilPowers[i];
      varil->SetPower();
    } else {
      log::Error("in-game barrel template {} has no barrel component", inGameVarilPrefab.name);
    }
  }
  for (std::size_t i = 0; i < level.propellerPoses.size(); ++i) {
    if (!propellarPrefab) break;
    w.Spawn(propellarPrefab, level.propellerPoses[i], Quat::Euler(level.propellerRots[i]));
  }
  for (std::size_t i = 0; i < level.reverseMultiplierPositions.size(); ++i) {
    spawnScaled(reverseMultiPrefab, level.reverseMultiplierPositions[i], level.reverseMultiplierScales[i]);
  }
  spawn(finishPrefab, level.finishPosition);
}

}  // namespace facet

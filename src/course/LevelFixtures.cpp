// The level builder's fixtures: read from the file beside the level file and spawned with the
// course. A missing file means none; a broken one is named and the course is built without them.
#include <string>

#include "combat/HoleParents.h"
#include "combat/SingleDoorScript.h"
#include "course/LevelInitilazier.h"
#include "platform/Log.h"

namespace facet {

// Needs PickLevel to have run: builtFile_ selects the text and the picked level's gate count is
// what the grids' gate indexes are checked against.
void LevelInitilazier::ReadFixtures() {
  _currentFixtures = {};
  // builtFile_ is -1 for the empty course, and fixtureJsons may be shorter than levelJsons; both
  // mean no fixtures.
  if (builtFile_ < 0 || builtFile_ >= static_cast<int>(fixtureJsons.size())) return;
  const TextResource& file = fixtureJsons[static_cast<std::size_t>(builtFile_)];
  if (file.text.empty()) return;
  std::string error;
  std::optional<CourseFixtures> fixtures =
      level::ReadFixturesFile(file.text, _currentLevel.DoorPositions.size(), &error);
  if (!fixtures) {
    log::Error("fixtures file {} is broken: {}; building the level without its fixtures", file.name, error);
    return;
  }
  _currentFixtures = *std::move(fixtures);
}

// Expects one slot per entry of DoorPositions, null where no gate could be built, so that saved
// indexes still match.
void LevelInitilazier::SpawnFixtures(const std::vector<SingleDoorScript*>& gates) {
  World& w = world();
  const CourseFixtures& fx = _currentFixtures;
  auto scaled = [&](const Template& tmpl, const std::vector<Vec3>& positions,
                    const std::vector<Vec3>& scales) {
    if (!tmpl) return;
    for (std::size_t i = 0; i < positions.size(); ++i) w.Spawn(tmpl, positions[i]).SetLocalScale(scales[i]);
  };
  scaled(engelPrefab, fx.engelPositions, fx.engelScales);
  scaled(backSpeederPrefab, fx.backSpeederPositions, fx.backSpeederScales);
  scaled(speedUpPrefab, fx.speedUpPositions, fx.speedUpScales);
  if (!holeGridPrefab) return;
  for (const HoleGridPlacement& g : fx.holeGrids) {
    GameObject& o = w.Spawn(holeGridPrefab, g.position);
    auto* grid = o.GetComponent<HoleParents>();
    if (!grid) {
      log::Error("hole grid template {} has no HoleParents", holeGridPrefab.name);
      // All grids come from this one template, so the remaining ones would fail the same way.
      return;
    }
    grid->x = g.x;
    grid->z = g.z;
    grid->xDif = g.xDif;
    grid->zDif = g.zDif;
    // With 3 gates, index 2 gives the last one, while -1 or 3 gives null. A grid whose gate is
    // null is still built, as one that belongs to no gate.
    SingleDoorScript* door = g.door >= 0 && g.door < static_cast<int>(gates.size())
                                 ? gates[static_cast<std::size_t>(g.door)]
                                 : nullptr;
    grid->door = door != nullptr;
    grid->doorParent = Ref<SingleDoorScript>(door);
    grid->diz = true;
  }
}

}  // namespace facet

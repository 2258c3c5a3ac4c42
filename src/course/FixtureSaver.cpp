/*
 * Collects the fixtures of an authoring scene into a CourseFixtures and stores them as a JSON file
 * next to the level file. ScanFixtures lists the gates before it looks at the hole grids, because
 * a grid's gate is saved as an index into that list. WriteFixtures takes the result and either
 * replaces the stored file or deletes it when there is nothing to store. Both report failure
 * through their return value and fill the error text only if the caller passed one.
 */
#include "course/FixtureSaver.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "combat/HoleParents.h"
#include "combat/SingleDoorScript.h"
#include "platform/World.h"

namespace facet::level {

std::optional<CourseFixtures> ScanFixtures(World& scene, std::string* error) {
  CourseFixtures fx;
  auto tagged = [&](std::string_view tag, std::vector<Vec3>& positions, std::vector<Vec3>& scales) {
    for (GameObject* o : scene.FindAllWithTag(tag)) {
      if (!o->activeInHierarchy()) continue;
      positions.push_back(o->position());
      scales.push_back(o->localScale());
    }
  };
  tagged("Engel", fx.engelPositions, fx.engelScales);
  tagged("BackSpeeder", fx.backSpeederPositions, fx.backSpeederScales);
  tagged("SpeedUp", fx.speedUpPositions, fx.speedUpScales);

  // The gates as the level file lists them.
  std::vector<const SingleDoorScript*> gates;
  // Must keep the same query and filter as the gate loop in LevelSaver::ScanLevel: an index into
  // this list is read back as an index into DoorPositions.
  for (const SingleDoorScript* door : scene.FindAll<SingleDoorScript>(true)) {
    if (door->gameObject().activeInHierarchy()) gates.push_back(door);
  }
  for (const HoleParents* grid : scene.FindAll<HoleParents>(true)) {
    const GameObject& o = grid->gameObject();
    if (!o.activeInHierarchy()) continue;
    HoleGridPlacement g{
        .position = o.position(), .x = grid->x, .z = grid->z, .xDif = grid->xDif, .zDif = grid->zDif};
    if (grid->door) {
      const SingleDoorScript* door = o.GetComponentInParent<SingleDoorScript>();
      auto at = std::find(gates.begin(), gates.end(), door);
      if (!door || at == gates.end()) {
        if (error) *error = fmt::format("hole grid \"{}\" is a gate's, but stands under no gate", o.name());
        return std::nullopt;
      }
      // A grid under the second listed gate gets 1.
      g.door = static_cast<int>(at - gates.begin());
    }
    fx.holeGrids.push_back(g);
  }
  return fx;
}

// Does not check the scene name or the folder itself; SaveLevel calls it only after WriteJson has
// accepted both.
bool WriteFixtures(const CourseFixtures& fixtures, std::string_view sceneName,
                   const std::filesystem::path& dataFolder, std::string* error) {
  const std::filesystem::path folder = dataFolder / "LevelJsons";
  const std::filesystem::path file = folder / FixturesFileName(std::string(sceneName) + ".json");
  std::error_code ec;
  if (fixtures.empty()) {
    // Removing a file that does not exist sets no error, so a scene that never had fixtures
    // succeeds here too.
    std::filesystem::remove(file, ec);
    if (ec) {
      if (error) *error = fmt::format("cannot remove the old {}: {}", file.string(), ec.message());
      return false;
    }
    return true;
  }
  // Written beside it and moved over it, as the level file is.
  const std::filesystem::path temporary = folder / ("." + file.filename().string() + ".part");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << WriteFixturesFile(fixtures) << '\n';
    // Closed before the test, since buffered bytes may fail only when they are flushed.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      if (error) *error = fmt::format("cannot write {}", temporary.string());
      return false;
    }
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // Copied first, because the cleanup below overwrites ec.
    const std::string why = ec.message();
    std::filesystem::remove(temporary, ec);
    if (error) *error = fmt::format("cannot write {}: {}", file.string(), why);
    return false;
  }
  return true;
}

}  // namespace facet::level

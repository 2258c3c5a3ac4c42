/*
 * Turns the open authoring scene into a level file and its fixtures file. SaveLevel drives the
 * export: it scans the level, scans the fixtures, checks the fixtures against the level's gate
 * count, and only then writes, level file first. The scan fills parallel lists, where entry i of
 * each list in a group describes the same object. Writing goes through a temporary file that is
 * read back and checked before it takes the final name. Each step reports failure by an empty or
 * false result, which ends the export.
 */
#include "course/LevelSaver.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "combat/InGamePropeller.h"
#include "combat/SingleDoorScript.h"
#include "course/FixtureSaver.h"
#include "finish/SingleVaril.h"
#include "level/LevelFile.h"
#include "minigame/MiniGameScript.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "runner/Doubler.h"

namespace facet {
namespace {

// Returns false for callers that return bool; those returning an optional ignore it and return
// nullopt themselves.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Filters on the hierarchy's active state, so an object that is itself active but stands under an
// inactive parent is left out. The order of the query is kept, and saved gate indexes depend on
// it.
template <typename T>
std::vector<T*> ActiveComponents(const World& scene) {
  std::vector<T*> out;
  for (T* c : scene.FindAll<T>(true)) {
    if (c->gameObject().activeInHierarchy()) out.push_back(c);
  }
  return out;
}

// Returns a list of its own, so callers can detach objects while looping over it without
// disturbing the query.
std::vector<GameObject*> ActiveTagged(const World& scene, std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* o : scene.FindAllWithTag(tag)) {
    if (o->activeInHierarchy()) out.push_back(o);
  }
  return out;
}

// Once an object has no parent, its local scale equals its world scale: a zone of scale 2 under a
// parent of scale 3 is saved as 6, which is right for a copy spawned at the scene root.
void Detach(GameObject& o) { o.SetParent(nullptr, /*keepWorld=*/true); }

// The first fault check-level finds in a written file, or nothing.
std::string CheckWritten(const std::filesystem::path& file) {
  // Reads from disk instead of checking the string in memory, so a damaged or shortened write is
  // caught as well. The writer must have closed the file by then.
  std::ifstream in(file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  std::vector<level::LevelFault> faults = level::CheckLevelFile(text);
  return faults.empty() ? std::string() : faults.front().Text();
}

}  // namespace

std::optional<LevelData> LevelSaver::ScanLevel(World& scene, std::string* error) {
  LevelData level;
  // Each gate adds one entry to all nine lists, even when a value is false or zero. Skipping one
  // would shift every later gate's values, and the grids' gate indexes rely on this order too.
  for (SingleDoorScript* door : ActiveComponents<SingleDoorScript>(scene)) {
    level.DoorPositions.push_back(door->gameObject().position());
    level.doorAmount.push_back(door->amount);
    level.lockAmount.push_back(door->lockPower);
    level.doorMoveBools.push_back(door->movingDoor);
    level.questionMarkDoor.push_back(door->questionMarkedDoor);
    level.closedDoor.push_back(door->closedDoor);
    level.doorTypes.push_back(door->_doorType);
    level.pervaneDoor.push_back(door->pervaneDoor);
    level.climberDoor.push_back(door->climberDoor);
  }
  for (Doubler* doubler : ActiveComponents<Doubler>(scene)) {
    level.doublerPositions.push_back(doubler->gameObject().position());
  }
  for (GameObject* o : ActiveTagged(scene, "Platform")) {
    log::Info("{}", o->name());
    level.platformPositions.push_back(o->position());
    level.platformScales.push_back(o->localScale());
  }
  for (MiniGameScript* arena : ActiveComponents<MiniGameScript>(scene)) {
    level.miniGamePositions.push_back(arena->gameObject().position());
  }
  for (GameObject* o : ActiveTagged(scene, "Basilamaz")) {
    level.basilamazPositions.push_back(o->position());
    level.basilamazScales.push_back(o->localScale());
  }
  // Zones of every width are saved, but SpawnCourse builds only those whose scale.x is below 10:
  // one 12 wide is in the file and not in the course.
  for (GameObject* o : ActiveTagged(scene, "MultiplierZone")) {
    level.multiplierPositions.push_back(o->position());
    level.multiplierScales.push_back(o->localScale());
  }
  for (GameObject* o : ActiveTagged(scene, "ReverseMultiplier")) {
    Detach(*o);
    level.reverseMultiplierPositions.push_back(o->position());
    level.reverseMultiplierScales.push_back(o->localScale());
  }
  for (GameObject* o : ActiveTagged(scene, "TumsekMultiplier")) {
    Detach(*o);
    level.tumsekMultiplierPositions.push_back(o->position());
    level.tumsekMultiplierScales.push_back(o->localScale());
  }
  // Position and rotation are both read after detaching. SpawnCourse gives entry i of the two
  // lists to the same propeller, turning the angles back into a rotation with Quat::Euler.
  for (InGamePropeller* propeller : ActiveComponents<InGamePropeller>(scene)) {
    GameObject& o = propeller->gameObject();
    Detach(o);
    level.propellerPoses.push_back(o.position());
    level.propellerRots.push_back(o.eulerAngles());
  }
  // The barrel component is looked for on the tagged object itself, not on its children, and
  // checked before detaching, so the object that fails keeps its parent.
  for (GameObject* o : ActiveTagged(scene, "InGameVaril")) {
    auto* varil = o->GetComponent<SingleVaril>();
    if (!varil) {
      Fail(error,
           fmt::format("\"{}\" is tagged InGameVaril but has no barrel component (SingleVaril)", o->name()));
      return std::nullopt;
    }
    Detach(*o);
    level.inGameVarilPositions.push_back(o->position());
    level.inGameVarilPowers.push_back(varil->power);
  }
  std::vector<GameObject*> finishes = ActiveTagged(scene, "FinishPrefab");
  if (finishes.empty()) {
    Fail(error, "no active finish: the scene needs an active object tagged FinishPrefab");
    return std::nullopt;
  }
  // A level holds one finish; with several active ones the first that the query returns is used.
  level.finishPosition = finishes.front()->position();
  return level;
}

bool LevelSaver::IsSafeSceneName(std::string_view name) {
  // The temporary name adds a dot in front and ".json.part" behind, so a name of 200 characters
  // becomes 211.
  if (name.empty() || name.front() == '.' || name.size() > 200) return false;
  for (char c : name) {
    // Where char is signed, bytes above 0x7f are negative and caught by the first range test;
    // where it is unsigned, by the second. Either way non-ASCII text is refused.
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

std::optional<std::filesystem::path> LevelSaver::WriteJson(const LevelData& level, std::string_view sceneName,
                                                           const std::filesystem::path& dataFolder,
                                                           std::string* error) {
  if (!IsSafeSceneName(sceneName)) {
    Fail(error, fmt::format("the scene name \"{}\" cannot name a level file (no folders, no leading dot)",
                            sceneName));
    return std::nullopt;
  }
  const std::filesystem::path folder = dataFolder / "LevelJsons";
  std::error_code ec;
  // This overload does not throw; a path that cannot be examined gives false and is reported like
  // a missing folder.
  if (!std::filesystem::is_directory(folder, ec)) {
    Fail(error, fmt::format("no folder {}: create it to export levels there", folder.string()));
    return std::nullopt;
  }
  const std::filesystem::path file = folder / (std::string(sceneName) + ".json");
  // Written beside it and moved over it, so a failed write never leaves half a level file.
  const std::filesystem::path temporary = folder / ("." + std::string(sceneName) + ".json.part");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << level::WriteLevelFile(level) << '\n';
    // Flushes the text, so that the test below sees late write errors and CheckWritten reads the
    // whole file.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      Fail(error, fmt::format("cannot write {}", temporary.string()));
      return std::nullopt;
    }
  }
  // What was written must pass check-level before it may replace anything: a position that
  // overflowed to infinity is written as null, which no reader takes.
  if (std::string fault = CheckWritten(temporary); !fault.empty()) {
    std::filesystem::remove(temporary, ec);
    Fail(error,
         fmt::format("the level would not read back ({}); {} is left as it was", fault, file.string()));
    return std::nullopt;
  }
  // Source and target share a folder, so this is a rename within one directory, and an earlier
  // level file is replaced only here.
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    // Kept before the removal reuses ec.
    std::string why = ec.message();
    std::filesystem::remove(temporary, ec);
    Fail(error, fmt::format("cannot write {}: {}", file.string(), why));
    return std::nullopt;
  }
  return file;
}

std::optional<std::filesystem::path> LevelSaver::SaveLevel(World& scene,
                                                           const std::filesystem::path& dataFolder,
                                                           std::string* error) {
  // Runs before the fixture scan because the gate count it finds is needed to check the grids.
  std::optional<LevelData> level = ScanLevel(scene, error);
  if (!level) return std::nullopt;
  // The fixtures the level file has no field for go into the file beside it.
  std::optional<CourseFixtures> fixtures = level::ScanFixtures(scene, error);
  if (!fixtures) return std::nullopt;
  // Checked before either file is written, so a level is never left beside fixtures it refuses.
  const std::vector<level::LevelFault> faults =
      level::CheckFixturesFile(level::WriteFixturesFile(*fixtures), level->DoorPositions.size());
  if (!faults.empty()) {
    Fail(error, fmt::format("the fixtures would not read back ({}); no file written", faults.front().Text()));
    return std::nullopt;
  }
  std::optional<std::filesystem::path> written = WriteJson(*level, scene.sceneName(), dataFolder, error);
  // The order matters: WriteJson checks the scene name and the folder, and if it fails the ||
  // stops before any fixtures file is written or removed.
  if (!written || !level::WriteFixtures(*fixtures, scene.sceneName(), dataFolder, error)) return std::nullopt;
  return written;
}

}  // namespace facet

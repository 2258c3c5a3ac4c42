// The level exporter: scans the open authoring scene with the engine's scene queries, fills a
// LevelData and writes it to <data folder>/LevelJsons/<scene name>.json.
//
// Each kind is taken in the order the scene query returns it, and only objects active in the
// hierarchy:
//   1 gates (SingleDoorScript)   2 doublers (Doubler)   3 "Platform"   4 arenas (MiniGameScript)
//   5 "Basilamaz"   6 "MultiplierZone"   7 "ReverseMultiplier"*   8 "TumsekMultiplier"*
//   9 propellers (InGamePropeller)*   10 "InGameVaril"* with its SingleVaril   11 "FinishPrefab"
// (* detached from their parent first, keeping their world placement, so their saved scale is
// their world scale; the others save their own scale.) Nothing is rounded. Detaching changes the
// open scene and is not undone.
//
// The export fails, writing nothing, when an "InGameVaril" object has no barrel component, when
// no active "FinishPrefab" object stands in the scene, when the "LevelJsons" folder is missing
// (it is not created), or when the scene's name could lead the file out of that folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "level/LevelData.h"

namespace facet {

class World;

class LevelSaver {
 public:
  // Exports the scene open in `scene`. Returns the file written, or nothing with the reason.
  static std::optional<std::filesystem::path> SaveLevel(World& scene, const std::filesystem::path& dataFolder,
                                                        std::string* error = nullptr);

  // Steps 1 to 11 alone: the level of the open scene, or nothing with the reason.
  static std::optional<LevelData> ScanLevel(World& scene, std::string* error = nullptr);

  // Writes the level file of `sceneName`, replacing an earlier one. Written whole or not at all.
  static std::optional<std::filesystem::path> WriteJson(const LevelData& level, std::string_view sceneName,
                                                        const std::filesystem::path& dataFolder,
                                                        std::string* error = nullptr);

  // Whether a scene name makes a file name inside the folder: not empty, no path separators,
  // not starting with a dot, printable ASCII only.
  static bool IsSafeSceneName(std::string_view name);
};

}  // namespace facet

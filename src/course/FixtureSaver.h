// The exporter's second file: the fixtures of the open authoring scene that the level file has
// no field for, written beside the level file as <scene name>.fixtures.json (CourseFixtures.h).
//
// Scanned like the level's own kinds, in the scene query's order and only objects active in the
// hierarchy: objects tagged "Engel", "BackSpeeder" and "SpeedUp" (world position, own scale), and
// hole grids (HoleParents: world position, size, spacing). A grid marked as a gate's hits the
// nearest gate above it in the scene, saved as that gate's index in the level file.
//
// A scene without any of them gets no fixtures file, and an earlier one is removed, so that the
// level never plays fixtures its scene no longer holds.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "level/CourseFixtures.h"

namespace facet {

class World;

namespace level {

// The fixtures of the open scene, or nothing with the reason (a gate's grid under no gate).
std::optional<CourseFixtures> ScanFixtures(World& scene, std::string* error = nullptr);

// Writes (or, for no fixtures, removes) the fixtures file of `sceneName` in <dataFolder>/LevelJsons.
bool WriteFixtures(const CourseFixtures& fixtures, std::string_view sceneName,
                   const std::filesystem::path& dataFolder, std::string* error = nullptr);

}  // namespace level
}  // namespace facet

// The level scene: every level is played in a fresh load of it. Its level builder holds the
// course templates, the shipped level files and the default level order and coefficients.
#pragma once

#include <string_view>

#include "level/LevelInPlay.h"

namespace facet {

class LevelInitilazier;
class World;

inline constexpr const char* kMainScene = kLevelScene;

namespace content {

// The shipped level files, in the order the level order indexes them (data/levels/LevelJsons/).
inline constexpr std::string_view kLevelFiles[] = {
    "Level01", "Level02", "Level03", "Level04", "Level05", "Level06", "Level07", "Level08",
    "Level09", "Level10", "Level11", "Level12", "Level13", "Level14", "Level15", "Level16",
    "Level17", "Level18", "Level19", "Level20", "Level21", "Level22", "Level23", "Level24",
    "Level25", "Level26", "Level27", "Level28", "Level29", "Level30", "Level31", "Level32",
    "Level33", "Level34", "Level35", "Level36", "Level37", "Level38", "Level39", "Level40",
};

// Gives the level builder every course template: the level scene's scene values, for the scene
// and for anything else that builds courses (the level builder's fuzzing harness).
void SetCourseTemplates(LevelInitilazier& builder);

}  // namespace content

// Registers the scene builder under kMainScene.
void RegisterMainScene(World& world);

}  // namespace facet

// Layout warnings: a level that reads well but does not play as its designer meant. A gate whose
// area lies in a no-press area (the collider toggle there cancels most of its hits), fixtures
// that overlap, a gate under a climber ramp that the ramp cannot flatten, an arena over gates,
// something past the finish, a course longer than its road, a hole grid that fills for nothing.
//
// The sizes below are the course templates' own; the content asserts that they agree.
#pragma once

#include <vector>

#include "level/CourseFixtures.h"
#include "level/LevelData.h"
#include "level/LevelFile.h"

namespace facet::level {

inline constexpr float kLayoutGateWidth = 2.8f;
inline constexpr float kLayoutDoorAreaDepth = 3;  // the gate's "DoorArea" on the road before it
// A climber ramp covers the road from 0.5 to 9.5 behind its gate; its probes look down at
// 2, 3.5, ... 9.5 behind the gate, along the gate's middle.
inline constexpr float kLayoutRampStart = 0.5f;
inline constexpr float kLayoutRampLength = 9;
inline constexpr float kLayoutRampFirstProbe = 2;
inline constexpr float kLayoutRampProbeStep = 1.5f;
inline constexpr int kLayoutRampProbes = 6;
inline constexpr float kLayoutArenaLength = 46;
inline constexpr float kLayoutArenaFeedStrip = 28;   // its road collectables lie this far before it
inline constexpr float kLayoutFinishHoleStrip = 16;  // past the finish line, before the first barrel
inline constexpr float kLayoutDoublerLength = 4;
inline constexpr float kLayoutBarrelArea = 3;  // a barrel's area on the road before it

// Every layout warning of a level with its fixtures, in course order of the kinds above.
std::vector<LevelFault> CheckLayout(const LevelData& level, const CourseFixtures& fixtures);

}  // namespace facet::level

// The player's vehicle and what it leaves behind: the drum with its diamonds, rollers, head and
// hands, the second roller of the double shot, the muzzle; the print a diamond presses into the
// road; the bullet of the gun.
//
// In an arena the runner parts give way to the mini-game form: one polishing tool per machine
// level, each wider than the one before (a level beyond them uses the last), its polishing
// volumes side by side in front of the vehicle at the height of the field. Behind the vehicle
// trails the pipe: its intake takes in "RoadCollectable" bodies from the road, carries them up
// and over the vehicle and lets them fly out ahead toward the arena's weapon machine.
//
// The vehicle's root stands kRideHeight above the road (the height the climb keeps it above a
// ramp). Its drum turns about world x; each roller holds 16 diamonds in two staggered rings of
// 8, so every diamond touches the road once per turn of the drum, a little to the left or right
// of the roller's middle. Rollers sit side by side: roller 0 in the middle, 1 to the right,
// 2 to the left. The root carries a kinematic rigid body, so the vehicle's own volumes never
// meet each other.
#pragma once

#include "content/Looks.h"
#include "platform/World.h"

namespace facet::content {

inline constexpr float kRideHeight = 0.6262138f;  // vehicle origin above the road
inline constexpr int kRollerCount = 3;
inline constexpr int kDiamondsPerRoller = 16;
inline constexpr float kDrumAxisHeight = 0.48f;   // above the road
inline constexpr float kDiamondRing = 0.45f;      // diamond centres from the drum axis
inline constexpr float kDiamondRadius = 0.12f;    // a diamond's volume, in world units
inline constexpr float kRollerSpacing = 0.95f;    // between roller middles, along x
inline constexpr float kSecondRollerBack = 1.5f;  // the second roller rides this far behind
inline constexpr int kHandVariants = kHandLooks;  // one per hand number, 0 to 25

// The scene values of movement that the autoplayer and the tests also read.
inline constexpr float kRunnerSpeed = 9;
inline constexpr float kRunnerSensitivity = 6;
inline constexpr float kRunnerClamp = 2.2f;
inline constexpr float kRollSpeed = 900;  // degrees per second: about rolling speed at 9 units/s

// The polishing tools, by machine level.
inline constexpr int kPolishToolCount = 8;
constexpr float PolishToolWidth(int tool) { return 1.2f + 0.6f * static_cast<float>(tool); }
Color PolishToolColor(int tool);

Template VehicleTemplate();
Template PrintTemplate();
Template BulletTemplate();

}  // namespace facet::content

// The player's vehicle and what it leaves behind: the drum with its diamonds, rollers, head and
// hands, the second roller of the double shot, the muzzle; the print a diamond presses into the
// road; the bullet of the gun.
//
// The vehicle's root stands kRideHeight above the road (the height the climb keeps it above a
// ramp). Its drum turns about world x; each roller holds 16 diamonds in two staggered rings of
// 8, so every diamond touches the road once per turn of the drum, a little to the left or right
// of the roller's middle. Rollers sit side by side: roller 0 in the middle, 1 to the right,
// 2 to the left. The root carries a kinematic rigid body, so the vehicle's own volumes never
// meet each other.
#pragma once

#include "platform/World.h"

namespace facet::content {

inline constexpr float kRideHeight = 0.6262138f;  // vehicle origin above the road
inline constexpr int kRollerCount = 3;
inline constexpr int kDiamondsPerRoller = 16;
inline constexpr float kDrumAxisHeight = 0.48f;    // above the road
inline constexpr float kDiamondRing = 0.45f;       // diamond centres from the drum axis
inline constexpr float kDiamondRadius = 0.12f;     // a diamond's volume, in world units
inline constexpr float kRollerSpacing = 0.95f;     // between roller middles, along x
inline constexpr float kSecondRollerBack = 1.5f;   // the second roller rides this far behind
inline constexpr int kHandVariants = 25;           // one per hand number

// The scene values of movement that the autoplayer and the tests also read.
inline constexpr float kRunnerSpeed = 9;
inline constexpr float kRunnerSensitivity = 6;
inline constexpr float kRunnerClamp = 2.2f;
inline constexpr float kRollSpeed = 900;  // degrees per second: about rolling speed at 9 units/s

Template VehicleTemplate();
Template PrintTemplate();
Template BulletTemplate();

}  // namespace facet::content

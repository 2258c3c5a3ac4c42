// The physics layers of the level scene. Layer masks in the scene values are built from these.
#pragma once

namespace facet::layers {

inline constexpr int kDefault = 0;
inline constexpr int kGround = 8;       // the road and the final area
inline constexpr int kDoor = 9;         // gates: doubler copies and climber ramps look for them here
inline constexpr int kMultiplier = 10;  // multiplier, reverse and bump zones under the vehicle
inline constexpr int kBasilamaz = 11;   // no-press areas
inline constexpr int kDoubler = 12;
inline constexpr int kFinal = 13;     // the finish barrels
inline constexpr int kIncrease = 14;  // climbing ramp surfaces
inline constexpr int kPervane = 15;   // propeller ground
inline constexpr int kPlayer = 16;
inline constexpr int kBullet = 17;

}  // namespace facet::layers

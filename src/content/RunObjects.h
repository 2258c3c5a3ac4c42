// What the level scene needs to be played, besides the course: the game flow controller with
// its screens and scene values, the vehicle, the main camera's follower with its three views,
// the object pools, and the double-shoot gate. The level scene's builder calls AddRunObjects
// once, after the camera exists (one is made if the scene has none).
#pragma once

#include "platform/Math.h"

namespace facet {
class World;
}

namespace facet::content {

inline constexpr Vec3 kVehicleStart{0, 0.6262138f, 0};
inline constexpr float kPrintHeight = 0.02f;
inline constexpr Vec3 kPrintAngles{0, 45, 0};
inline constexpr Vec3 kPrintScale{0.24f, 0.06f, 0.24f};
inline constexpr float kDoubleShootDoorZ = 16;

// Pool sizes: a ring never runs dry, but a copy taken back too early cuts its effect short.
inline constexpr int kBulletPool = 40;  // 4 s of fire at the fastest rate a level reaches
inline constexpr int kGainTextPool = 12;
inline constexpr int kMoneyBlastPool = 8;
inline constexpr int kKutuOpenPool = 4;

void AddRunObjects(World& world);

}  // namespace facet::content

// Course volumes the runner reacts to that no course template carries yet: slow and fast zones
// and obstacles. A template builder adds them to its objects; each volume is a trigger box in
// the object's own space (centre and size), on the default layer, tagged for the runner.
//
//   AddSlowZone(zone, {1, 2, 1}, {0, 1, 0});   // "BackSpeeder": runnerSpeedSlow inside
//   AddFastZone(zone, {1, 2, 1}, {0, 1, 0});   // "SpeedUp": runnerSpeedFast inside
//   AddObstacle(block, {1, 1.5f, 0.6f}, {0, 0.75f, 0});  // "Engel": knocks the vehicle back 3
#pragma once

#include "platform/Math.h"

namespace facet {
class BoxCollider;
class GameObject;
}  // namespace facet

namespace facet::content {

BoxCollider& AddSlowZone(GameObject& object, Vec3 size, Vec3 center = {});
BoxCollider& AddFastZone(GameObject& object, Vec3 size, Vec3 center = {});
BoxCollider& AddObstacle(GameObject& object, Vec3 size, Vec3 center = {});

}  // namespace facet::content

// The main camera's follower: it keeps the camera at a fixed offset from the vehicle, after
// everything else has moved in the frame, and glides between three views on request: 0 the
// runner view (the placement authored in the scene), 1 the mini-game view, 2 the finish view.
// Once the vehicle has passed the finish line only the finish view can be chosen.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

// One view.
struct CameraValues {
  Vec3 Angle;   // the camera's rotation, Euler degrees
  Vec3 Offset;  // vehicle position minus camera position
};

class CameraFollow : public Component {
 public:
  static constexpr float kGlideSeconds = 0.5f;

  Ref<GameObject> target;  // the vehicle
  Vec3 offset;             // vehicle minus camera, now
  bool clamped = false;    // bound the camera's x
  Vec2 clamp;              // least (x) and greatest (y) camera x
  // View 0 is filled in when the camera is created; 1 and 2 come from the scene.
  std::vector<CameraValues> _camValues;
  bool follow = false;

  void SetValues(int num);

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;
};

}  // namespace facet

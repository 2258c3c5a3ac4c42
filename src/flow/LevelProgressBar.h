// The run's progress toward the finish, as a bar on the heads-up screen: empty where the vehicle
// started, full at the finish. It shows while the run is on and the mini-game's bars are not up.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class UiImage;

// The part of the way from startZ to finishZ that z has come, 0..1; 0 on a course of no length.
float LevelProgress(float z, float startZ, float finishZ);

class LevelProgressBar : public Component {
 public:
  Ref<GameObject> bar;  // the shown bar, back and fill
  Ref<UiImage> fill;    // horizontally filled

 protected:
  void OnUpdate() override;

 private:
  bool haveStart_ = false;
  float startZ_ = 0;  // where the vehicle stood on the first frame
};

}  // namespace facet

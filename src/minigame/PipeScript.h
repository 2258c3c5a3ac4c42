// The pipe that trails behind the vehicle and carries its intake (CollectTrigger). While active it
// follows its target after every frame's steps: exactly in height and depth, and sideways with a
// lag (each frame it closes frame time * xFollowSpeeder of the gap, at most all of it), so it
// swings behind the vehicle as the player steers.
//
// The pipe may be authored on its target; it then leaves it when created, since riding as the
// target's child it would move sideways with it and could not lag.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class CollectTrigger;

class PipeScript : public Component {
 public:
  // Scene values.
  Ref<GameObject> target;  // the vehicle
  float xFollowSpeeder = 6;
  Ref<CollectTrigger> ct;
  std::vector<Ref<GameObject>> posTransforms;  // the pipe's parts

  // State.
  Vec3 offset;  // target minus pipe, as created
  std::vector<Vec3> posesOfPosTransforms;
  bool active = false;  // switched by the stack: on at start, off in the arena

  // Puts the pipe's parts back where they were authored.
  void SetPoses();

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;
};

}  // namespace facet

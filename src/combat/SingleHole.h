// One hole of a grid. It hides a diamond (its first child) that pops up when the hole is filled.
// A filled gate hole is one hit on its gate; a hole filled past the finish line makes the stack
// fire at the barrel line. A shown diamond of the stack that touches an empty hole fills it: the
// diamond presses into the hole as it presses a print into the road. OpenDiamond itself is not
// guarded, so whoever calls it again repeats every step.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class MeshRenderer;
class SingleDoorScript;

class SingleHole : public Component {
 public:
  bool full = false;
  bool doorHole = false;
  Ref<MeshRenderer> rr;  // the hole's mesh, tinted on gate holes
  Ref<SingleDoorScript> doorParenter;

  void OpenDiamond();

  GameObject* diamondInside() const { return diamondInside_.get(); }

 protected:
  void OnCreate() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Ref<GameObject> diamondInside_;
};

}  // namespace facet

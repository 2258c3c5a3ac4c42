// The intake of the vehicle's pipe. While active, a body tagged "RoadCollectable" that it meets
// is taken in: its collider goes off, it becomes a child of the intake and shrinks to the size of
// objectInside, then travels the three path points (0.6 s, 0.3 s, 0.3 s, linear). At the end of
// the path it leaves the pipe as a "CollectedDiamond" on layer 10 with its collider on, rises and
// slides to the height and the x of two randomly chosen GameManager::collectableGoPositions, and
// drifts forward (Mover) until a machine's intake eats it. Past the finish line the body shrinks
// to nothing on the way out, but it is launched all the same.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class CollectTrigger : public Component {
 public:
  static constexpr int kLaunchLayer = 10;  // the flying bodies' layer; they fly above the vehicle's rays

  // Scene values.
  std::vector<Ref<GameObject>> path;  // three points, children of the intake
  Ref<GameObject> objectInside;       // its local scale is a body's size inside the pipe
  bool active = false;                // switched by the stack: on at start, off in the arena

  // Bodies taken in by this intake, for the sim and the tests.
  int collected = 0;

 protected:
  void OnTriggerEnter(Collider& other) override;

 private:
  Sequence PipeRun(Ref<GameObject> body);
};

}  // namespace facet

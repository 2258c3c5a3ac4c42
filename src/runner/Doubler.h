// A doubler on the course: it takes each print pressed above it and throws two copies forward,
// one to each side, at the gate ahead.
//
// A print goes to the intake (point 0); a frame and 0.2 s later two copies appear at point 1,
// run over the waypoints 2/3 and 4/5, and land 1.3 to the left and right of the print, 5.24
// ahead of it, at the normal print height. Each copy that lands over a gate hits it once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/Material.h"

namespace facet {

class Doubler : public Component {
 public:
  static constexpr float kSideStep = 1.3f;
  static constexpr float kAhead = 5.240002f;

  // 0 the intake, 1 where the copies appear, 2 and 3 the first pair of waypoints, 4 and 5 the
  // second. A template that lists none names them instead: children "Point0" to "Point5".
  std::vector<Ref<GameObject>> movePositions;
  std::uint32_t doorMask = 0;  // the gates' layer

  // Takes a fresh print in and starts its copies.
  void GetObject(GameObject& print);
  // The copies of a print of look `mat` pressed at `pos`.
  Sequence Duplicate(Material mat, Vec3 pos);

 protected:
  void OnCreate() override;

 private:
  Vec3 Point(std::size_t i) const;
};

}  // namespace facet

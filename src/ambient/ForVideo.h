// A developer tool for recording videos: shows exactly one of the listed objects, stepping
// forward with A and back with S, so a take can show one look of the course at a time. A number
// outside the list switches every object off. The keys do nothing on a phone.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class ForVideo : public Component {
 public:
  std::vector<Ref<GameObject>> objInside;
  int curNum = 0;  // the index shown; it grows and shrinks without wrapping

 protected:
  void OnUpdate() override;
};

}  // namespace facet

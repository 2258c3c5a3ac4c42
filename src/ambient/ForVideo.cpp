/*
 * Steps an index from key presses and, every frame, sets each listed object active or inactive to
 * match it.
 */
#include "ambient/ForVideo.h"

#include <cstddef>

#include "platform/Input.h"
#include "platform/World.h"

namespace facet {

void ForVideo::OnUpdate() {
  const Input& input = world().input();
  if (input.KeyDown(Key::A)) {
    ++curNum;
  } else if (input.KeyDown(Key::S)) {
    --curNum;
  }
  // Runs even without a key press, so a listed object switched on elsewhere goes off again here.
  for (std::size_t i = 0; i < objInside.size(); ++i) {
    if (GameObject* o = objInside[i].get()) o->SetActive(static_cast<int>(i) == curNum);
  }
}

}  // namespace facet

// A screen button: its action runs when a press that began on it is released on it (Canvas
// describes the pointer rules). It needs a rect; it is hit by the rect alone, image or not.
#pragma once

#include <functional>

#include "platform/Object.h"

namespace facet {

class UiButton : public Component {
 public:
  // Whether presses reach it. A button that is not interactable still takes presses (they stop
  // there), it just does nothing; a disabled button component takes none.
  bool interactable = true;
  std::function<void()> onClick;

  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  // Held down by the pointer, which is over it: for the renderer's pressed look.
  bool pressed() const { return pressed_; }

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  friend class Canvas;
  bool pressed_ = false;
};

}  // namespace facet

// The screen layer as quads: every canvas's draw list in order, images as rounded rects (or
// circles) with their fills, labels as text in their rects, buttons pressed or greyed.
//
// An element's local z rotation turns it, and everything inside it, about its pivot. A pressed
// button, with everything inside it, shrinks a little about its centre and darkens; a button that
// is not interactable greys its images and labels.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/Quads.h"
#include "platform/gfx/TypeKinds.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace facet {
class Canvas;
class Component;
class GameObject;
class UiButton;
class UiImage;
class UiLabel;
}  // namespace facet

namespace facet::gfx {

inline constexpr float kPressedScale = 0.94f;

Color PressedColor(Color c);
Color DisabledColor(Color c);
// Corner radius of an image's rect, in pixels: a soft rounding that grows with the element up to
// a cap, and none for bars that span the whole screen width (backgrounds, fades).
float CornerRadius(const Rect& screenRect, float screenWidth, float scaleFactor);
// Light text gets a thin dark outline so it reads over any scene; dark text needs none.
float TextOutline(Color text, float width);

class ScreenLayer {
 public:
  // Appends one canvas's elements, in its draw order.
  void AppendCanvas(const Canvas& canvas, const FontAtlas* font, QuadList& out);
  // After the frame's last canvas: labels gone for a while are forgotten.
  void EndFrame() { text_.EndFrame(); }

 private:
  // The first enabled-or-not button, image and label on an object, as GetComponent finds them,
  // in one pass over its components (a type is asked what it is once).
  struct Parts {
    const UiButton* button = nullptr;
    const UiImage* image = nullptr;
    const UiLabel* label = nullptr;
  };
  Parts PartsOf(const GameObject& object);
  std::uint8_t KindOf(const Component& c);
  TypeKinds<std::uint8_t, 32> kinds_;
  std::vector<Canvas::Element> list_;
  TextCache text_;

  struct Frame {
    const GameObject* object;
    Affine2 transform;
    bool pressed, disabled;
  };
  std::vector<Frame> stack_;  // the ancestors of the element being drawn
};

}  // namespace facet::gfx

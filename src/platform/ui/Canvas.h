// The screen layer's root: a portrait reference canvas scaled to fit the screen, and the pointer
// handling of its buttons.
//
// Scale to fit: one canvas unit is scaleFactor() pixels, where the scale factor is the smaller
// of screen width / reference width and screen height / reference height. The whole reference
// canvas (1080 x 1920) therefore always fits on screen, and the canvas rect is the whole screen
// in canvas units: on a screen taller than 9:16 it is 1080 wide and taller than 1920, on a wider
// one 1920 high and wider than 1080. Elements anchored to an edge stay on that edge. Canvas
// units have their origin at the bottom left, like screen pixels.
//
// The canvas object's own rect is always the whole canvas (a UiRect on it is ignored); its
// local scale scales the canvas about the screen centre, so a screen that is its own canvas can
// grow in like any other.
//
// Draw order: canvases by sortOrder, then in scene order; inside one, depth first in child
// order, so later siblings and deeper children lie on top. A canvas inside another canvas's tree
// draws its own subtree; the outer one skips it.
//
// Pointer: once per frame, in its per-frame step, each canvas reads the input. A press lands on
// the topmost element that takes presses: an enabled button, or an enabled image or label whose
// raycastTarget is set (images by default), on an active object, hit by its scaled rect. The
// nearest enabled button at or above that element is armed if it is interactable; a press on a
// non-interactable button, or on a plain image, is taken by the screen and does nothing. The
// release fires the armed button's action once if the pointer is then over the same button and it
// is still active and interactable.
#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/UiRect.h"

namespace facet {

class UiButton;

class Canvas : public Component {
 public:
  static constexpr Vec2 kReferenceSize{1080, 1920};

  Vec2 referenceSize = kReferenceSize;
  int sortOrder = 0;  // higher draws on top and takes presses first

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The whole screen in canvas units.
  Vec2 size() const;
  Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }
  Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / scaleFactor(); }
  // The layout of the canvas object itself.
  UiLayout RootLayout() const;

  // Every active object of the canvas in draw order (the canvas object first), with its rect.
  struct Element {
    GameObject* object;
    Rect canvasRect;
    Rect screenRect;
    Vec2 scale;  // of its layout (UiRect::LayoutOf(*object).scale): its and its parents' scales
  };
  std::vector<Element> DrawList() const;
  // The same into `out`, which keeps its room from one frame to the next.
  void DrawList(std::vector<Element>& out) const;

  // The scale factor that fits a reference size on a screen.
  static float ScaleFactorFor(Vec2 reference, Vec2 screen);
  // The topmost element that takes presses at a screen point, over every canvas; null if none.
  static GameObject* HitTest(World& world, Vec2 pixels);
  // Whether the pointer is over an element that takes presses: a press there belongs to the
  // screen layer, and game code that reads raw input may want to leave it alone.
  static bool PointerOverUi(World& world);

  ~Canvas() override;

 protected:
  void OnAttached() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void Disarm();
  Ref<UiButton> armed_;
  World* listedIn_ = nullptr;  // the world whose canvas list holds it
};

}  // namespace facet

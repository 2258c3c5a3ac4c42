// The place and size of a screen element, in the anchor model.
//
// Every element sits in its parent's rect. Its anchors (anchorMin, anchorMax, in 0..1 of the
// parent rect) mark a point or an area of the parent; sizeDelta is the element's size beyond
// that area (its whole size when the anchors meet); anchoredPosition moves its pivot from the
// pivot's place in the anchor area. The object's local scale then scales the element, and
// everything inside it, about its pivot. Rotation is left to the renderer: hit tests ignore it.
//
// anchoredPosition is the object's local position (x, y), so tweens of the local position move
// screen elements. A screen object's world position means nothing: to move an element under
// another parent keeping its place on screen use MoveUnder, and place it with SetScreenPosition
// or PlaceAtWorldPoint.
//
// Units are canvas units (see Canvas). An object in a canvas without a UiRect acts as one that
// fills its parent; elements whose parent has no rect sit in the canvas rect. An element under
// no canvas is laid out as if in a canvas of the reference size on the world's screen.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class Canvas;

// An axis-aligned rectangle; min is the bottom-left corner.
struct Rect {
  Vec2 min, max;

  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  // Half-open, so an element scaled to nothing is never hit.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How one element lies: its unscaled rect in its parent's space (`local`), and the map of that
// space to canvas units, canvas = origin + scale * p (per axis). Children are laid out in `local`.
struct UiLayout {
  Rect local;
  Vec2 origin;
  Vec2 scale{1, 1};
  // Where the pivot would be, in the parent's space, with anchoredPosition 0.
  Vec2 anchorPivot;

  Vec2 ToCanvas(Vec2 p) const { return {origin.x + scale.x * p.x, origin.y + scale.y * p.y}; }
  Rect CanvasRect() const;
};

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};  // in 0..1 of the element's own rect
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  // Fills the parent, inset by the given margins.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Anchors and pivot at one point of the parent (e.g. {1, 1}: the top right corner).
  void AnchorAt(Vec2 point, Vec2 size);

  // The element's own size, before scales.
  Vec2 size() const;
  // The element's rect in canvas units and in screen pixels, after its and its parents' scales.
  Rect CanvasRect() const;
  Rect ScreenRect() const;
  // The pivot in screen pixels.
  Vec2 ScreenPosition() const;
  // Moves the element so its pivot lies on a screen point (pixels, origin bottom-left).
  void SetScreenPosition(Vec2 pixels);
  // Puts the pivot on the screen point of a world position seen by the main camera. False, and
  // no move, when there is no main camera or the point is behind it.
  bool PlaceAtWorldPoint(Vec3 world);
  // Re-parents the element, keeping its pivot where it is on screen.
  void MoveUnder(GameObject& parent);

  // The canvas the element is drawn in: the nearest one above it. Null if none.
  Canvas* canvas() const;

  // The rect of an object, added if it has none.
  static UiRect& Of(GameObject& object);
  // The layout of any object in a canvas tree (with or without a UiRect).
  static UiLayout LayoutOf(const GameObject& object);
  // Lays out `child` inside the parent whose layout is given.
  static UiLayout LayoutIn(const UiLayout& parent, const GameObject& child);
  // Screen pixels per canvas unit for an object: its canvas's scale factor.
  static float ScaleFactorOf(const GameObject& object);
};

}  // namespace facet

/*
 * Computes where screen elements lie by composing one UiLayout per level of the object tree.
 * LayoutOf climbs through the parents until it meets a canvas or runs out of them, then each level
 * is laid out in the one above; LayoutIn does a single level for a caller that already holds the
 * parent's layout. Nothing is cached, so every query reads the current anchors, positions and
 * scales. SetScreenPosition inverts the map to find the anchored position for a wanted pixel, and
 * PlaceAtWorldPoint and MoveUnder build on it.
 */
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"

namespace facet {
namespace {

constexpr Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 XY(Vec3 v) { return {v.x, v.y}; }

// Stands in for a missing UiRect. These defaults differ from UiRect's own, which make a 100 x 100
// box at the parent's centre.
struct Fields {
  Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, sizeDelta{0, 0};  // fills the parent
};

Fields FieldsOf(const GameObject& object) {
  Fields f;
  if (const auto* r = object.GetComponent<UiRect>()) {
    f = {r->anchorMin, r->anchorMax, r->pivot, r->sizeDelta};
  }
  return f;
}

// The anchor model itself: where an element with these fields lies in its parent's rect, and
// how its own scale about its pivot composes with the parent's map to canvas units.
UiLayout Lay(const UiLayout& parent, const Fields& f, Vec2 anchoredPosition, Vec2 scale) {
  // Example on one axis: in a parent from 0 to 1000, with both anchors 0.5, pivot 0, sizeDelta 200
  // and position 30, anchorPivot is 500, the pivot lies at 530 and the rect spans 530 to 730.
  const Vec2 parentSize = parent.local.size();
  const Vec2 aMin = parent.local.min + Mul(f.anchorMin, parentSize);
  const Vec2 aMax = parent.local.min + Mul(f.anchorMax, parentSize);
  const Vec2 size = (aMax - aMin) + f.sizeDelta;
  UiLayout out;
  out.anchorPivot = aMin + Mul(aMax - aMin, f.pivot);
  const Vec2 pivot = out.anchorPivot + anchoredPosition;
  out.local.min = pivot - Mul(size, f.pivot);
  out.local.max = out.local.min + size;
  out.scale = Mul(parent.scale, scale);
  // Chosen so the pivot maps to the same canvas point through the parent's map and through this
  // one. With parent origin 0 and scale 1, pivot 100 and own scale 2, the origin is -100: 100
  // stays at 100 and 110 goes to 120.
  out.origin = parent.origin + Mul(parent.scale, pivot) - Mul(out.scale, pivot);
  return out;
}

// The screen as the parent of a canvas: canvas units, origin at the bottom left.
UiLayout ScreenLayout(Vec2 canvasSize) {
  UiLayout out;
  out.local = {{0, 0}, canvasSize};
  out.anchorPivot = canvasSize * 0.5f;
  return out;
}

UiLayout DefaultScreenLayout(World& world) {
  const Screen& s = world.screen();
  const float factor = Canvas::ScaleFactorFor(Canvas::kReferenceSize, {s.width, s.height});
  return ScreenLayout(Vec2{s.width, s.height} / factor);
}

// The layout an object is placed in.
UiLayout ParentLayoutOf(const GameObject& object) {
  if (const auto* canvas = object.GetComponent<Canvas>()) return ScreenLayout(canvas->size());
  if (const GameObject* parent = object.parent()) return UiRect::LayoutOf(*parent);
  return DefaultScreenLayout(object.world());
}

}  // namespace

Rect UiLayout::CanvasRect() const {
  // A negative scale swaps the corners; they are put back in order because Rect::Contains needs
  // min below max.
  Vec2 a = ToCanvas(local.min), b = ToCanvas(local.max);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

UiLayout UiRect::LayoutIn(const UiLayout& parent, const GameObject& child) {
  if (const auto* canvas = child.GetComponent<Canvas>()) return canvas->RootLayout();
  return Lay(parent, FieldsOf(child), XY(child.localPosition()), XY(child.localScale()));
}

UiLayout UiRect::LayoutOf(const GameObject& object) {
  if (const auto* canvas = object.GetComponent<Canvas>()) return canvas->RootLayout();
  return LayoutIn(ParentLayoutOf(object), object);
}

float UiRect::ScaleFactorOf(const GameObject& object) {
  if (const auto* canvas = object.GetComponentInParent<Canvas>()) return canvas->scaleFactor();
  const Screen& s = object.world().screen();
  return Canvas::ScaleFactorFor(Canvas::kReferenceSize, {s.width, s.height});
}

// Adding the component changes the layout: an object that filled its parent becomes a centred 100
// x 100 box until its fields are set.
UiRect& UiRect::Of(GameObject& object) {
  if (auto* r = object.GetComponent<UiRect>()) return *r;
  return object.AddComponent<UiRect>();
}

Vec2 UiRect::anchoredPosition() const { return XY(gameObject().localPosition()); }

void UiRect::SetAnchoredPosition(Vec2 p) {
  GameObject& o = gameObject();
  o.SetLocalPosition({p.x, p.y, o.localPosition().z});
}

void UiRect::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-(left + right), -(bottom + top)};
  // Uses the pivot as it is now, so set the pivot first. In a parent 1000 wide, left 100, right
  // 300 and pivot 0.5 give sizeDelta -400 and position -100: the pivot lies at 400 and the rect
  // spans 100 to 700.
  SetAnchoredPosition({left - (left + right) * pivot.x, bottom - (bottom + top) * pivot.y});
}

void UiRect::AnchorAt(Vec2 point, Vec2 size) {
  // The anchored position is not reset, so an earlier offset still shifts the element from the
  // point.
  anchorMin = anchorMax = pivot = point;
  sizeDelta = size;
}

Vec2 UiRect::size() const { return LayoutOf(gameObject()).local.size(); }

Rect UiRect::CanvasRect() const { return LayoutOf(gameObject()).CanvasRect(); }

Rect UiRect::ScreenRect() const {
  Rect r = CanvasRect();
  const float s = ScaleFactorOf(gameObject());
  return {r.min * s, r.max * s};
}

Vec2 UiRect::ScreenPosition() const {
  const UiLayout l = LayoutOf(gameObject());
  return l.ToCanvas(l.anchorPivot + anchoredPosition()) * ScaleFactorOf(gameObject());
}

void UiRect::SetScreenPosition(Vec2 pixels) {
  const GameObject& o = gameObject();
  if (o.GetComponent<Canvas>()) return;  // a canvas always covers the screen
  const UiLayout parent = ParentLayoutOf(o);
  // Needed only for anchorPivot, which does not depend on the position about to be replaced.
  const UiLayout self = LayoutIn(parent, o);
  const Vec2 target = pixels / ScaleFactorOf(o);
  // An axis whose parent scale is nearly zero cannot be inverted and keeps this value. Otherwise,
  // with target 300, parent origin 100, parent scale 2 and anchorPivot 50, the position is 200 / 2
  // - 50 = 50.
  Vec2 position = anchoredPosition();
  // canvas = parent.origin + parent.scale * (anchorPivot + anchoredPosition), per axis.
  if (std::fabs(parent.scale.x) > 1e-12f)
    position.x = (target.x - parent.origin.x) / parent.scale.x - self.anchorPivot.x;
  if (std::fabs(parent.scale.y) > 1e-12f)
    position.y = (target.y - parent.origin.y) / parent.scale.y - self.anchorPivot.y;
  SetAnchoredPosition(position);
}

bool UiRect::PlaceAtWorldPoint(Vec3 world) {
  const Camera* camera = this->world().mainCamera();
  if (!camera) return false;
  const Vec3 screen = camera->WorldToScreenPoint(world);
  if (screen.z <= 0) return false;
  SetScreenPosition({screen.x, screen.y});
  return true;
}

void UiRect::MoveUnder(GameObject& parent) {
  // Must be read before the parent changes, since the layout depends on it. Only the pivot's place
  // is kept: stretched sizes and inherited scale follow the new parent.
  const Vec2 screen = ScreenPosition();
  gameObject().SetParent(&parent, /*keepWorld=*/false);
  SetScreenPosition(screen);
}

Canvas* UiRect::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

}  // namespace facet

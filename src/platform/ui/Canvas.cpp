/*
 * Flattens a canvas's object tree into scaled rects and answers the pointer from that same list.
 * DrawList walks the tree with the layouts from UiRect; HitTest sorts the active canvases and
 * searches their lists backwards, so what is drawn last is hit first. OnUpdate carries a press
 * across frames in armed_: pointer down arms a button, later frames refresh its pressed look, and
 * pointer up disarms it and may run its action. The world's canvas list is joined in OnAttached
 * and left in the destructor.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/Input.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace facet {
namespace {

bool TakesPresses(const GameObject& o) {
  if (const auto* b = o.GetComponent<UiButton>(); b && b->enabled()) return true;
  if (const auto* i = o.GetComponent<UiImage>(); i && i->enabled() && i->raycastTarget) return true;
  if (const auto* l = o.GetComponent<UiLabel>(); l && l->enabled() && l->raycastTarget) return true;
  return false;
}

// The nearest enabled button at or above an element, inside its canvas.
UiButton* ButtonAt(const GameObject* o) {
  for (; o; o = o->parent()) {
    if (auto* b = o->GetComponent<UiButton>(); b && b->enabled()) return b;
    // Tested after the button, so a button on the canvas object itself still counts, while one in
    // an outer canvas is out of reach.
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

void Collect(GameObject& object, const UiLayout& layout, float scale, std::vector<Canvas::Element>& out) {
  const Rect r = layout.CanvasRect();
  out.push_back({&object, r, {r.min * scale, r.max * scale}, layout.scale});
  for (GameObject* child : object.children()) {
    // activeSelf is enough: the walk starts at an active canvas, and an inactive child ends its
    // whole branch.
    if (!child->activeSelf() || child->GetComponent<Canvas>()) continue;
    Collect(*child, UiRect::LayoutIn(layout, *child), scale, out);
  }
}

}  // namespace

// A 540 x 1200 screen with the 1080 x 1920 reference gives min(0.5, 0.625) = 0.5, so size() is
// 1080 x 2400 units.
float Canvas::ScaleFactorFor(Vec2 reference, Vec2 screen) {
  if (reference.x <= 0 || reference.y <= 0) return 1;
  const float s = std::min(screen.x / reference.x, screen.y / reference.y);
  return s > 0 ? s : 1;  // a screen of no size (a minimised window) keeps the numbers finite
}

float Canvas::scaleFactor() const {
  const Screen& s = world().screen();
  return ScaleFactorFor(referenceSize, {s.width, s.height});
}

Vec2 Canvas::size() const {
  const Screen& s = world().screen();
  return Vec2{s.width, s.height} / scaleFactor();
}

UiLayout Canvas::RootLayout() const {
  UiLayout screen;
  screen.local = {{0, 0}, size()};
  const Vec3 s = gameObject().localScale();
  const Vec2 center = screen.local.center();
  UiLayout out;
  out.local = screen.local;
  out.anchorPivot = center;
  out.scale = {s.x, s.y};
  // Keeps the centre fixed: with width 1080 and scale 0.5 the origin is 540 - 270 = 270, and the
  // canvas spans 270 to 810.
  out.origin = center - Vec2{s.x * center.x, s.y * center.y};
  return out;
}

std::vector<Canvas::Element> Canvas::DrawList() const {
  std::vector<Element> out;
  DrawList(out);
  return out;
}

void Canvas::DrawList(std::vector<Element>& out) const {
  out.clear();
  if (!isActiveAndEnabled()) return;
  Collect(gameObject(), RootLayout(), scaleFactor(), out);
}

Canvas::~Canvas() {
  if (listedIn_) std::erase(listedIn_->canvases_, this);
}

void Canvas::OnAttached() {
  listedIn_ = &world();
  listedIn_->canvases_.push_back(this);
}

GameObject* Canvas::HitTest(World& world, Vec2 pixels) {
  // A copy, so filtering and sorting leave the world's own list as it was.
  std::vector<Canvas*> canvases = world.canvases();
  std::erase_if(canvases, [](const Canvas* c) { return !c->isActiveAndEnabled(); });
  // By sort order, then in scene order.
  std::sort(canvases.begin(), canvases.end(), [&world](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return world.WalksBefore(a->gameObject(), b->gameObject());
  });
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    const std::vector<Element> list = (*c)->DrawList();
    for (auto e = list.rbegin(); e != list.rend(); ++e) {
      if (e->screenRect.Contains(pixels) && TakesPresses(*e->object)) return e->object;
    }
  }
  return nullptr;
}

bool Canvas::PointerOverUi(World& world) {
  return HitTest(world, world.input().PointerPosition()) != nullptr;
}

void Canvas::OnUpdate() {
  const Input& input = world().input();
  const Vec2 pointer = input.PointerPosition();
  if (input.PointerDown()) {
    Disarm();
    GameObject* hit = HitTest(world(), pointer);
    // Each canvas searches all canvases and finds the same hit; only the one that owns it arms the
    // button, so one press runs one action.
    if (hit && hit->GetComponentInParent<Canvas>() == this) {
      UiButton* button = ButtonAt(hit);
      if (button && button->IsInteractable()) armed_ = button;
    }
  }

  UiButton* button = armed_.get();
  if (!button) return;
  if (!button->IsInteractable()) {
    Disarm();
    return;
  }
  // With nothing under the pointer ButtonAt gets null and returns null, which never equals the
  // armed button.
  const bool over = ButtonAt(HitTest(world(), pointer)) == button;
  if (input.PointerUp()) {
    Disarm();
    if (over && button->onClick) {
      auto action = button->onClick;  // the action may replace itself or destroy the button
      // Fetched before the action, which may destroy this canvas along with the button.
      World& w = world();
      action();
      // After the action, so the press that switches sound on is heard.
      if (AudioService* audio = w.services().audio.get()) audio->PlayButton();
    }
    return;
  }
  // Neither released nor held means the release was not seen, so the press is dropped without
  // running the action.
  if (!input.PointerHeld()) {
    Disarm();
    return;
  }
  button->pressed_ = over;
}

void Canvas::OnDisable() { Disarm(); }

void Canvas::Disarm() {
  if (UiButton* b = armed_.get()) b->pressed_ = false;
  armed_ = nullptr;
}

}  // namespace facet

// Small builders the templates and screens share: children, boxes, sprites, labels, volumes, and
// screen elements.
#pragma once

#include <string>
#include <utility>

#include "platform/Collider.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/UiRect.h"

namespace facet::content::kit {

inline GameObject& Child(GameObject& parent, std::string name, Vec3 position = {}) {
  GameObject& o = parent.world().CreateObject(std::move(name), &parent);
  o.SetLocalPosition(position);
  return o;
}

// A renderer of `meshName` in `color` on `o`.
inline MeshRenderer& Mesh(GameObject& o, const char* meshName, Color color) {
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = meshName;
  r.material.color = color;
  return r;
}

// A visible mesh child of `size` (its local scale).
inline GameObject& Box(GameObject& parent, std::string name, Vec3 position, Vec3 size, Color color,
                       const char* meshName = mesh::kBox) {
  GameObject& o = Child(parent, std::move(name), position);
  o.SetLocalScale(size);
  Mesh(o, meshName, color);
  return o;
}

inline SpriteRenderer& Sprite(GameObject& parent, const char* name, Vec3 position, Vec2 size, Color color) {
  auto& s = Child(parent, name, position).AddComponent<SpriteRenderer>();
  s.size = size;
  s.color = color;
  return s;
}

inline TextLabel& Label(GameObject& parent, const char* name, Vec3 position, const char* text, float fontSize,
                        Color color = Color::White()) {
  auto& label = Child(parent, name, position).AddComponent<TextLabel>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  return label;
}

// A trigger volume on `o`: tag, layer, and a box of `size` centred `center` in o's own space.
inline BoxCollider& Volume(GameObject& o, const char* tag, int layer, Vec3 size, Vec3 center = {}) {
  o.SetTag(tag);
  o.SetLayer(layer);
  auto& box = o.AddComponent<BoxCollider>(size, center);
  box.SetTrigger(true);
  return box;
}

// A screen element: `size` pixels anchored at `anchor` of its parent, moved by `offset`.
inline GameObject& Element(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset = {}) {
  GameObject& o = parent.world().CreateObject(name, &parent);
  UiRect& rect = o.AddComponent<UiRect>();
  rect.AnchorAt(anchor, size);
  rect.SetAnchoredPosition(offset);
  return o;
}

}  // namespace facet::content::kit

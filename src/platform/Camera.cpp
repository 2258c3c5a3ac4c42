/*
 * Projects world points to viewport and pixel coordinates from the owner's pose and the world's
 * screen, and keeps the camera in that world's list from attachment to destruction.
 */
#include "platform/Camera.h"

#include <cmath>

#include "platform/World.h"

#include <algorithm>

namespace facet {

Camera::~Camera() {
  if (listedIn_) std::erase(listedIn_->cameras_, this);
}

void Camera::OnAttached() {
  listedIn_ = &world();
  listedIn_->cameras_.push_back(this);
}

float Camera::aspect() const {
  const Screen& s = world().screen();
  return s.height > 0 ? s.width / s.height : 1.0f;
}

Vec3 Camera::WorldToViewportPoint(Vec3 p) const {
  const GameObject& o = gameObject();
  Vec3 local = Inverse(o.rotation()) * (p - o.position());  // camera looks along +z
  float depth = local.z;
  float tanHalf = std::tan(fieldOfView * kDegToRad * 0.5f);
  // Keeps the divisions finite at the camera's own plane; the returned depth is left as it was,
  // negative behind.
  float d = std::fabs(depth) > 1e-6f ? depth : 1e-6f;
  float ndcY = local.y / (d * tanHalf);
  // At 60 degrees tanHalf is about 0.577, so a point 10 ahead and 5.77 up lands on viewport y 1.
  float ndcX = local.x / (d * tanHalf * aspect());
  return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, depth};
}

Vec3 Camera::WorldToScreenPoint(Vec3 p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  const Screen& sc = world().screen();
  return {s.x / sc.width, s.y / sc.height, s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  const Screen& sc = world().screen();
  return {v.x * sc.width, v.y * sc.height, v.z};
}

}  // namespace facet

/*
 * Turns box and sphere colliders into world-space shapes and answers overlap, ray entry and bounds
 * questions about them. WorldShape reads the owner's pose and scale afresh on each call, and the
 * geometry functions work on that result alone, choosing a routine by kind. The components tell
 * physics when they are attached, enabled, disabled, altered or destroyed, and skip the call while
 * physics_ is null, except on attaching, which registers them.
 */
#include "platform/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Physics.h"
#include "platform/World.h"

namespace facet {
namespace {

// The columns of a rotation's matrix: where it turns the x, y and z axes.
struct Axes {
  Vec3 v[3];
};

// The quaternion must be of unit length, or the axes come out skewed and scaled.
Axes AxesOf(Quat q) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)},
           {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)},
           {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)}}};
}

float At(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Separating axis test of two oriented boxes: the three face axes of each and the nine cross
// products of their edges, worked in a's frame.
bool BoxesOverlap(const ColliderShape& a, const ColliderShape& b) {
  // Parallel edges make a cross product near zero; a small slack keeps round-off from opening
  // a false gap along it.
  constexpr float kSlack = 1e-6f;
  Axes A = AxesOf(a.rotation);
  Axes B = AxesOf(b.rotation);
  float r[3][3], ar[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // r[i][j] is b's axis j measured along a's axis i, so the tests below need no further
      // rotation.
      r[i][j] = Dot(A.v[i], B.v[j]);
      ar[i][j] = std::fabs(r[i][j]) + kSlack;
    }
  }
  Vec3 d = b.center - a.center;
  float t[3] = {Dot(d, A.v[0]), Dot(d, A.v[1]), Dot(d, A.v[2])};
  float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
  float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};

  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2];
    // The boxes are apart on an axis when the centre distance exceeds both projected half sizes.
    // The comparison is strict, so touching boxes overlap: half sizes 1 and 2 at distance 3 still
    // pass.
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j];
    // The centre offset is held in a's frame, so it is projected onto b's axis through column j of
    // r.
    if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
  }
  // Axis A_i x B_j; (i1, i2) and (j1, j2) are the other two indices of each box.
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  // No axis separates them, which for two convex boxes proves that they meet.
  return true;
}

bool BoxSphereOverlap(const ColliderShape& box, const ColliderShape& sphere) {
  Vec3 local = Inverse(box.rotation) * (sphere.center - box.center);
  Vec3 h = box.halfExtents;
  // Clamping gives the box point closest to the sphere's centre. A centre inside the box is its
  // own nearest point, so the gap is zero and they overlap.
  Vec3 nearest{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
               std::clamp(local.z, -h.z, h.z)};
  Vec3 gap = local - nearest;
  return Dot(gap, gap) <= sphere.radius * sphere.radius;
}

bool RayEnterBox(const ColliderShape& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance,
                 Vec3& normal) {
  // In the box's own frame the box is [-h, h] on each axis: the slab test.
  Quat toLocal = Inverse(s.rotation);
  Vec3 o = toLocal * (origin - s.center);
  Vec3 d = toLocal * dir;
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  for (int i = 0; i < 3; ++i) {
    float oi = At(o, i), di = At(d, i), hi = At(s.halfExtents, i);
    // A ray parallel to this slab never crosses its faces, so it misses from outside and is
    // unconstrained from within; dividing would give infinity or NaN.
    if (std::fabs(di) < 1e-12f) {
      if (std::fabs(oi) > hi) return false;
      continue;
    }
    float t1 = (-hi - oi) / di;
    float t2 = (hi - oi) / di;
    if (t1 > t2) std::swap(t1, t2);
    // The last slab entered decides where the ray meets the box, and its axis gives the normal. On
    // a tie the earlier axis stays.
    if (t1 > tEnter) {
      tEnter = t1;
      enterAxis = i;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  // With half size 1, a ray from x = -5 along +x enters at 4 and leaves at 6, giving distance 4.
  // From x = 0 the entry is -1, so it is rejected.
  if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return false;  // inside, behind, too far
  Vec3 n{};
  // The normal points against the ray's travel on the entry axis.
  float sign = At(d, enterAxis) > 0 ? -1.0f : 1.0f;
  (enterAxis == 0 ? n.x : (enterAxis == 1 ? n.y : n.z)) = sign;
  distance = tEnter;
  normal = s.rotation * n;
  return true;
}

bool RayEnterSphere(const ColliderShape& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance,
                    Vec3& normal) {
  Vec3 m = origin - s.center;
  // Solves t*t + 2*b*t + c = 0, which requires dir to be of unit length. Five units from the
  // centre, heading for it with radius 2, b is -5, c is 21 and disc is 4, so t is 3.
  float c = Dot(m, m) - s.radius * s.radius;
  if (c < 0) return false;  // starts inside
  float b = Dot(m, dir);
  if (b > 0) return false;  // outside and pointing away
  float disc = b * b - c;
  if (disc < 0) return false;
  // Round-off may put the entry slightly behind an origin on the surface; the clamp keeps the
  // distance non-negative.
  float t = std::max(-b - std::sqrt(disc), 0.0f);
  if (t > maxDistance) return false;
  distance = t;
  // A zero radius has no surface direction to divide out, so the normal faces back along the ray.
  normal = s.radius > 0 ? (origin + dir * t - s.center) / s.radius : -dir;
  return true;
}

}  // namespace

Aabb ColliderShape::Bounds() const {
  if (kind == Kind::Sphere) {
    Vec3 r{radius, radius, radius};
    return {center - r, center + r};
  }
  Axes a = AxesOf(rotation);
  // Each box axis adds its absolute reach along the world axes. A cube of half size 1 turned 45
  // degrees about y reaches about 1.414 in x and z.
  Vec3 e = Abs(a.v[0]) * halfExtents.x + Abs(a.v[1]) * halfExtents.y + Abs(a.v[2]) * halfExtents.z;
  return {center - e, center + e};
}

bool Overlap(const ColliderShape& a, const ColliderShape& b) {
  using Kind = ColliderShape::Kind;
  if (a.kind == Kind::Box && b.kind == Kind::Box) return BoxesOverlap(a, b);
  if (a.kind == Kind::Box) return BoxSphereOverlap(a, b);
  // The arguments are swapped because BoxSphereOverlap takes the box first.
  if (b.kind == Kind::Box) return BoxSphereOverlap(b, a);
  Vec3 d = b.center - a.center;
  float r = a.radius + b.radius;
  return Dot(d, d) <= r * r;
}

bool RayEnter(const ColliderShape& shape, Vec3 origin, Vec3 dir, float maxDistance, float& distance,
              Vec3& normal) {
  if (shape.kind == ColliderShape::Kind::Box)
    return RayEnterBox(shape, origin, dir, maxDistance, distance, normal);
  return RayEnterSphere(shape, origin, dir, maxDistance, distance, normal);
}

// ---- Collider ----------------------------------------------------------------------------

Collider::~Collider() {
  if (physics_) physics_->Unregister(*this);
}

void Collider::OnAttached() { world().physics().Register(*this); }

void Collider::OnEnable() {
  if (physics_) physics_->Woken(*this);
}

void Collider::OnDisable() {
  if (physics_) physics_->Lost(*this);
}

void Collider::ShapeChanged() {
  if (physics_) physics_->Changed(slot_);
}

void Collider::SetCenter(Vec3 center) {
  // Stored before the notice, so a shape read during that call already has the new centre.
  center_ = center;
  ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  // WorldShape does not carry the trigger flag, yet a change to it is reported like a change of
  // geometry.
  ShapeChanged();
}

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

ColliderShape BoxCollider::WorldShape() const {
  const GameObject& o = gameObject();
  Vec3 scale = o.lossyScale();
  Quat rotation = o.rotation();
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = o.position() + rotation * Scale(scale, center());
  s.rotation = rotation;
  // A mirroring scale or negative size would give negative extents, which the clamps and
  // projections above cannot use; size 2 at scale -3 gives 3.
  s.halfExtents = Abs(Scale(scale, size_)) * 0.5f;
  return s;
}

ColliderShape SphereCollider::WorldShape() const {
  const GameObject& o = gameObject();
  Vec3 scale = o.lossyScale();
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = o.position() + o.rotation() * Scale(scale, center());
  // A sphere stays round under uneven scale by taking the largest factor: radius 0.5 at scale (1,
  // 2, 3) becomes 1.5.
  s.radius = std::fabs(radius_) * MaxAbs(scale);
  return s;
}

}  // namespace facet

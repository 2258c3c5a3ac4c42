// Colliders: the shapes objects have in the physics world.
//
// A box has a centre and a size in its object's own space; the object's world transform places,
// turns and scales it. A sphere has a centre and a radius; the radius scales by the largest axis
// of the world scale. The enabled flag switches a collider on and off, a trigger reports what it
// meets, and the layer is the object's. A collider joins its world's physics when it is added to
// an object and leaves when it is destroyed.
//
// The physics world looks only at colliders that told it something changed: a collider's shape
// and trigger flag change through its setters, its object tells it when its transform (or an
// ancestor's) moves or when it is switched on or off. A collider that never changes costs a step
// nothing.
#pragma once

#include <cstdint>

#include "platform/AabbTree.h"
#include "platform/Object.h"

namespace facet {

class Physics;

// A collider's shape in world space.
struct ColliderShape {
  enum class Kind : std::uint8_t { Box, Sphere };

  Kind kind = Kind::Box;
  Vec3 center;
  Quat rotation;     // box only
  Vec3 halfExtents;  // box only: half its size along its own axes
  float radius = 0;  // sphere only

  Aabb Bounds() const;
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

// Whether two shapes overlap; touching counts. Exact for boxes too (separating axes).
bool Overlap(const ColliderShape& a, const ColliderShape& b);

// Where a ray from `origin` along the unit direction `dir` enters the shape, at most maxDistance
// away: the distance and the outward normal there. A ray that starts inside misses the shape.
bool RayEnter(const ColliderShape& shape, Vec3 origin, Vec3 dir, float maxDistance, float& distance,
              Vec3& normal);

class Collider : public Component {
 public:
  ~Collider() override;

  // The centre in the object's own space.
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // The shape where the object stands now.
  virtual ColliderShape WorldShape() const = 0;
  Aabb bounds() const { return WorldShape().Bounds(); }
  // The size in the object's own space (a sphere's radius in x): with the centre and the
  // object's transform version it tells the physics world whether the shape may have changed.
  virtual Vec3 LocalExtent() const = 0;

 protected:
  Collider() = default;
  explicit Collider(Vec3 center) : center_(center) {}

  void OnAttached() override;
  void OnEnable() override;
  void OnDisable() override;
  // Tells the physics world that the shape may have changed.
  void ShapeChanged();

 private:
  friend class Physics;

  Vec3 center_;
  bool isTrigger_ = false;
  Physics* physics_ = nullptr;  // while registered
  std::uint32_t slot_ = 0;      // in the physics world's table
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vec3 boxSize, Vec3 offset = {}) : Collider(offset), size_(boxSize) {}

  Vec3 size() const { return size_; }
  void SetSize(Vec3 size);

  ColliderShape WorldShape() const override;
  Vec3 LocalExtent() const override { return size_; }

 private:
  Vec3 size_ = Vec3::One();
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float sphereRadius, Vec3 offset = {}) : Collider(offset), radius_(sphereRadius) {}

  float radius() const { return radius_; }
  void SetRadius(float radius);

  ColliderShape WorldShape() const override;
  Vec3 LocalExtent() const override { return {radius_, 0, 0}; }

 private:
  float radius_ = 0.5f;
};

}  // namespace facet

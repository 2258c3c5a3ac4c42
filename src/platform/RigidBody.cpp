#include "platform/RigidBody.h"

#include "platform/Physics.h"
#include "platform/World.h"

namespace facet {

RigidBody::~RigidBody() {
  if (physics_) physics_->RemoveBody(*this);
}

void RigidBody::OnAttached() { world().physics().AddBody(*this); }

void RigidBody::AddImpulse(Vec3 impulse) {
  if (mass > 0) velocity += impulse / mass;
}

void RigidBody::Integrate(Vec3 gravity, float dt) {
  Vec3 force = force_;
  force_ = {};
  // A kinematic or switched-off body drops its forces: they were for this step only.
  if (isKinematic || !isActiveAndEnabled()) return;
  Vec3 acceleration = mass > 0 ? force / mass : Vec3{};
  if (useGravity) acceleration += gravity;
  velocity += acceleration * dt;
  if (drag > 0) velocity *= 1.0f / (1.0f + drag * dt);
  if (velocity == Vec3{}) return;
  GameObject& o = gameObject();
  o.SetPosition(o.position() + velocity * dt);
}

}  // namespace facet

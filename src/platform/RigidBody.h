// A body that moves its object by a velocity.
//
// Each physics step a body that is not kinematic gains gravity (when it uses it) and the forces
// added since the last step divided by its mass, loses a share of its velocity to drag, and
// moves its object's world position by velocity * dt. A kinematic body is moved by game code
// only; switching it on leaves the object where it is, and switching it off again carries on
// from there with the velocity it kept. Bodies do not collide with each other or with solid
// colliders: the game is driven by triggers.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class Physics;

class RigidBody : public Component {
 public:
  float mass = 1;  // a mass of 0 or less takes no forces
  Vec3 velocity;
  bool isKinematic = false;
  bool useGravity = true;
  float drag = 0;  // per second: each step divides the velocity by 1 + drag * dt

  ~RigidBody() override;

  // Pushes for the next step only: acceleration = force / mass during that step.
  void AddForce(Vec3 force) { force_ += force; }
  // Changes the velocity at once by impulse / mass.
  void AddImpulse(Vec3 impulse);

 protected:
  void OnAttached() override;

 private:
  friend class Physics;

  void Integrate(Vec3 gravity, float dt);

  Physics* physics_ = nullptr;  // while registered
  Vec3 force_;
};

}  // namespace facet

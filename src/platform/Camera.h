// A perspective camera. Screen points are in pixels with the origin at the bottom left; the
// third coordinate of a screen point is the depth in front of the camera in world units.
#pragma once

#include "platform/Math.h"
#include "platform/Object.h"

namespace facet {

class World;

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000;
  Color background = Color::Hex(0x87c5ea);

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  float aspect() const;

  ~Camera() override;

 protected:
  void OnAttached() override;

 private:
  World* listedIn_ = nullptr;  // the world whose camera list holds it
};

}  // namespace facet

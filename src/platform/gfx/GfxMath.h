// The little matrix algebra the renderer needs: affine object transforms (three rows, as the
// GPU reads instances), 4x4 projections in GL's column-major order, and view frustum planes.
//
// The world is y up with the camera looking along its +z; GL's eye space looks along -z. The
// view therefore mirrors z, which turns every triangle's winding round: the renderer takes
// clockwise-on-screen triangles as front faces.
#pragma once

#include <array>

#include "platform/Math.h"

namespace facet::gfx {

// x' = row0 . (x, y, z, 1), and so on: a rotation-scale block plus a translation column.
struct Affine {
  std::array<float, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

  // Translation, then rotation, then scale, applied to the point in reverse (scale first).
  static Affine FromTrs(Vec3 position, Quat rotation, Vec3 scale);
  Vec3 Point(Vec3 p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
  }
  Vec3 Direction(Vec3 d) const {
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
  }
  float Determinant() const {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
  }
  // Half extents of the world box around a local box of half extents `h` (|M| h).
  Vec3 AbsDirection(Vec3 h) const;
};

// Column-major, as glUniformMatrix4fv takes it without transposing.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  friend Mat4 operator*(const Mat4& a, const Mat4& b);

  static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane);
  // Pixels (origin bottom-left) to clip space.
  static Mat4 Ortho(float width, float height);
  // World to GL eye space for a camera at `eye` with the given world rotation.
  static Mat4 View(Vec3 eye, Quat rotation);
};

// The six planes of a view-projection (a x + b y + c z + d >= 0 inside), normalised.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};

  static Frustum FromViewProjection(const Mat4& vp);
  bool IntersectsSphere(Vec3 center, float radius) const {
    for (const auto& p : planes) {
      if (p[0] * center.x + p[1] * center.y + p[2] * center.z + p[3] < -radius) return false;
    }
    return true;
  }
};

}  // namespace facet::gfx

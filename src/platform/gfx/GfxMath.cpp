/*
 * Builds the matrices that take points from a mesh's own space to the world, the eye and clip
 * space, and reads the view's planes back from the combined matrix. Vectors are columns, so a
 * product applies its right factor first: FromViewProjection needs projection * view, in that
 * order. Nothing here keeps state.
 */
#include "platform/gfx/GfxMath.h"

#include <cmath>

namespace facet::gfx {

// The quaternion must be of unit length, or the rotation block distorts. Each scale multiplies a
// column: a quarter turn about y (y = w = 0.707) sends local z to world x, stretched by s.z.
Affine Affine::FromTrs(Vec3 p, Quat q, Vec3 s) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Affine a;
  a.m = {(1 - 2 * (yy + zz)) * s.x, 2 * (xy - wz) * s.y,       2 * (xz + wy) * s.z,       p.x,
         2 * (xy + wz) * s.x,       (1 - 2 * (xx + zz)) * s.y, 2 * (yz - wx) * s.z,       p.y,
         2 * (xz - wy) * s.x,       2 * (yz + wx) * s.y,       (1 - 2 * (xx + yy)) * s.z, p.z};
  return a;
}

// Absolute values keep opposite signs from cancelling: a half extent of 1 on each axis, turned 45
// degrees about y, reaches 1.414 along x.
Vec3 Affine::AbsDirection(Vec3 h) const {
  return {std::fabs(m[0]) * h.x + std::fabs(m[1]) * h.y + std::fabs(m[2]) * h.z,
          std::fabs(m[4]) * h.x + std::fabs(m[5]) * h.y + std::fabs(m[6]) * h.z,
          std::fabs(m[8]) * h.x + std::fabs(m[9]) * h.y + std::fabs(m[10]) * h.z};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += a.at(row, k) * b.at(k, col);
      r.at(row, col) = v;
    }
  }
  return r;
}

Mat4 Mat4::Perspective(float fov, float aspect, float n, float f) {
  const float t = 1.0f / std::tan(fov * kDegToRad * 0.5f);
  Mat4 r;
  // The default is the identity, whose last 1 would be added to w.
  r.m.fill(0);
  r.at(0, 0) = t / (aspect > 0 ? aspect : 1.0f);
  r.at(1, 1) = t;
  // Depth -n comes out as -1 and -f as +1 after the divide by w; n and f must differ.
  r.at(2, 2) = (f + n) / (n - f);
  r.at(2, 3) = 2 * f * n / (n - f);
  r.at(3, 2) = -1;
  return r;
}

Mat4 Mat4::Ortho(float width, float height) {
  Mat4 r;
  r.at(0, 0) = width > 0 ? 2.0f / width : 1.0f;
  r.at(1, 1) = height > 0 ? 2.0f / height : 1.0f;
  r.at(2, 2) = -1;
  r.at(0, 3) = -1;
  r.at(1, 3) = -1;
  return r;
}

Mat4 Mat4::View(Vec3 eye, Quat rotation) {
  const Vec3 right = rotation * Vec3::Right(), up = rotation * Vec3::Up(),
             forward = rotation * Vec3::Forward();
  Mat4 r;
  const Vec3 rows[3] = {right, up, -forward};  // GL's eye looks down -z: the mirror of our +z
  for (int i = 0; i < 3; ++i) {
    r.at(i, 0) = rows[i].x;
    r.at(i, 1) = rows[i].y;
    r.at(i, 2) = rows[i].z;
    r.at(i, 3) = -Dot(rows[i], eye);
  }
  return r;
}

Frustum Frustum::FromViewProjection(const Mat4& vp) {
  // Gribb and Hartmann: each plane is the last row plus or minus another row.
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = i % 2 == 0 ? 1.0f : -1.0f;
    std::array<float, 4> p{};
    for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(row, c);
    // With a unit normal, the plane's value is a distance in world units, which IntersectsSphere
    // compares with a radius.
    const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (len > 0) {
      for (float& v : p) v /= len;
    }
    f.planes[static_cast<std::size_t>(i)] = p;
  }
  return f;
}

}  // namespace facet::gfx

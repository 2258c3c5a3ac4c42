#include "platform/gfx/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "platform/gfx/MeshNames.h"

namespace facet::gfx {
namespace {

using Shade = std::array<std::uint8_t, 4>;

constexpr Shade Grey(float v) {
  auto b = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  return {b, b, b, 255};
}
constexpr Shade kWhite = {255, 255, 255, 255};

// One point of a lathe profile, in the (radius, height) half plane. The profile runs around the
// outside of the shape from its bottom to its top, so the outward normal is the tangent turned
// clockwise; `normal` gives it explicitly.
struct ProfilePoint {
  float r, y;
  float nr, ny;  // outward normal in the half plane
  Shade shade = kWhite;
  bool breakBefore = false;  // no band joins this point to the previous one: a hard edge
};

class Builder {
 public:
  MeshData mesh;

  std::uint16_t Vertex(Vec3 p, Vec3 n, Vec2 uv, Shade s) {
    mesh.vertices.push_back({p, Normalize(n), uv, s});
    return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
  }

  // A flat triangle, wound so its normal points away from `inside`.
  void Tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Shade s = kWhite) {
    Vec3 n = Cross(b - a, c - a);
    if (Dot(n, (a + b + c) / 3.0f - inside) < 0) {
      std::swap(b, c);
      n = -n;
    }
    std::uint16_t i = Vertex(a, n, PlanarUv(a, n), s);
    std::uint16_t j = Vertex(b, n, PlanarUv(b, n), s);
    std::uint16_t k = Vertex(c, n, PlanarUv(c, n), s);
    mesh.indices.insert(mesh.indices.end(), {i, j, k});
  }

  // A flat convex polygon (a fan from its first corner), facing away from `inside`.
  void Polygon(const std::vector<Vec3>& corners, Vec3 inside, Shade s = kWhite) {
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
      Tri(corners[0], corners[i], corners[i + 1], inside, s);
  }

  // An axis-aligned box, one normal per face.
  void Box(Vec3 center, Vec3 half, Shade sides = kWhite, Shade top = kWhite, Shade bottom = kWhite) {
    auto corner = [&](int sx, int sy, int sz) {
      return center + Vec3{half.x * static_cast<float>(sx), half.y * static_cast<float>(sy),
                           half.z * static_cast<float>(sz)};
    };
    // Each face: four corners in order around it.
    Polygon({corner(-1, 1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(-1, 1, 1)}, center, top);
    Polygon({corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1)}, center, bottom);
    Polygon({corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1)}, center, sides);
    Polygon({corner(-1, -1, -1), corner(-1, 1, -1), corner(-1, 1, 1), corner(-1, -1, 1)}, center, sides);
    Polygon({corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1)}, center, sides);
    Polygon({corner(-1, -1, -1), corner(1, -1, -1), corner(1, 1, -1), corner(-1, 1, -1)}, center, sides);
  }

  // A surface of revolution about the y axis, `segments` around, normals from the profile.
  void Lathe(const std::vector<ProfilePoint>& profile, int segments) {
    const auto ring = static_cast<std::size_t>(segments + 1);  // the seam has two columns of vertices
    std::vector<std::uint16_t> previous, current;
    for (std::size_t p = 0; p < profile.size(); ++p) {
      const ProfilePoint& pt = profile[p];
      current.clear();
      for (std::size_t s = 0; s < ring; ++s) {
        float u = static_cast<float>(s) / static_cast<float>(segments);
        float a = s == ring - 1 ? 0.0f : u * 2.0f * kPi;  // the seam's two columns meet exactly
        Vec3 dir{std::cos(a), 0, std::sin(a)};
        Vec3 pos = dir * pt.r + Vec3{0, pt.y, 0};
        Vec3 n = dir * pt.nr + Vec3{0, pt.ny, 0};
        current.push_back(Vertex(pos, n, {u, pt.y + 0.5f}, pt.shade));
      }
      if (p > 0 && !pt.breakBefore) Band(profile[p - 1], pt, previous, current, ring);
      std::swap(previous, current);
    }
  }

  // Adds a finished part, placed by scale, rotation and offset.
  void Append(const MeshData& part, Vec3 scale, Quat rotation, Vec3 offset) {
    const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
    const bool mirrored = scale.x * scale.y * scale.z < 0;
    for (const MeshVertex& v : part.vertices) {
      Vec3 p = rotation * facet::Scale(v.position, scale) + offset;
      // Normals take the inverse scale so they stay perpendicular to stretched faces.
      Vec3 n = rotation * Vec3{v.normal.x / scale.x, v.normal.y / scale.y, v.normal.z / scale.z};
      mesh.vertices.push_back({p, Normalize(n), v.uv, v.shade});
    }
    for (std::size_t i = 0; i < part.indices.size(); i += 3) {
      std::uint16_t a = part.indices[i], b = part.indices[i + 1], c = part.indices[i + 2];
      if (mirrored) std::swap(b, c);
      mesh.indices.insert(mesh.indices.end(),
                          {static_cast<std::uint16_t>(base + a), static_cast<std::uint16_t>(base + b),
                           static_cast<std::uint16_t>(base + c)});
    }
  }

  MeshData Finish(bool cull = true, float glossiness = 0.3f) {
    Weld();
    mesh.cullBackFaces = cull;
    mesh.defaultGlossiness = glossiness;
    if (!mesh.vertices.empty()) {
      mesh.boundsMin = mesh.boundsMax = mesh.vertices.front().position;
      for (const MeshVertex& v : mesh.vertices) {
        mesh.boundsMin = Min(mesh.boundsMin, v.position);
        mesh.boundsMax = Max(mesh.boundsMax, v.position);
      }
    }
    return std::move(mesh);
  }

 private:
  // Corners alike in every attribute (the corners of one flat face, mostly) become one vertex,
  // in the order they first came: the GPU shades each once, and nothing drawn changes.
  void Weld() {
    static_assert(sizeof(MeshVertex) == 36, "a vertex compares as its bytes");
    using Bytes = std::array<unsigned char, sizeof(MeshVertex)>;
    std::map<Bytes, std::uint16_t> first;
    std::vector<MeshVertex> kept;
    std::vector<std::uint16_t> to(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
      Bytes key;
      std::memcpy(key.data(), &mesh.vertices[i], key.size());
      auto [at, added] = first.try_emplace(key, static_cast<std::uint16_t>(kept.size()));
      if (added) kept.push_back(mesh.vertices[i]);
      to[i] = at->second;
    }
    for (std::uint16_t& index : mesh.indices) index = to[index];
    mesh.vertices = std::move(kept);
  }

  // Texture coordinates of a flat face: its position projected on the face's main plane.
  static Vec2 PlanarUv(Vec3 p, Vec3 n) {
    Vec3 a{std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
    if (a.y >= a.x && a.y >= a.z) return {p.x + 0.5f, p.z + 0.5f};
    if (a.x >= a.z) return {p.z + 0.5f, p.y + 0.5f};
    return {p.x + 0.5f, p.y + 0.5f};
  }

  // Joins two rings of the lathe. A ring of radius 0 is a pole: its band is a fan of triangles.
  void Band(const ProfilePoint& lo, const ProfilePoint& hi, const std::vector<std::uint16_t>& below,
            const std::vector<std::uint16_t>& above, std::size_t ring) {
    for (std::size_t s = 0; s + 1 < ring; ++s) {
      std::uint16_t a = below[s], b = below[s + 1], c = above[s + 1], d = above[s];
      // (a, d, c) and (a, c, b) face outward for a profile running bottom to top.
      if (lo.r > 0) mesh.indices.insert(mesh.indices.end(), {a, c, b});
      if (hi.r > 0) mesh.indices.insert(mesh.indices.end(), {a, d, c});
    }
  }
};

// Smooth normals for a profile given as points: each point's normal is the average of its two
// segments' normals (the tangent turned clockwise).
std::vector<ProfilePoint> SmoothProfile(const std::vector<std::pair<float, float>>& points, Shade shade) {
  std::vector<ProfilePoint> out;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    float dr = 0, dy = 0;
    if (i > 0) {
      dr += points[i].first - points[i - 1].first;
      dy += points[i].second - points[i - 1].second;
    }
    if (i + 1 < n) {
      dr += points[i + 1].first - points[i].first;
      dy += points[i + 1].second - points[i].second;
    }
    float len = std::sqrt(dr * dr + dy * dy);
    if (len <= 0) len = 1;
    out.push_back({points[i].first, points[i].second, dy / len, -dr / len, shade});
  }
  return out;
}

// A flat ring of the profile (a cap or a step) from radius r0 to r1 at height y.
void FlatRing(std::vector<ProfilePoint>& profile, float r0, float r1, float y, Shade shade) {
  float ny = r1 > r0 ? -1.0f : 1.0f;  // outward-running rings face down, inward-running ones up
  profile.push_back({r0, y, 0, ny, shade, true});
  profile.push_back({r1, y, 0, ny, shade});
}

// A straight side of the profile from (r, y0) to (r, y1), facing out.
void Side(std::vector<ProfilePoint>& profile, float r, float y0, float y1, Shade shade) {
  profile.push_back({r, y0, 1, 0, shade, true});
  profile.push_back({r, y1, 1, 0, shade});
}

MeshData Box() {
  Builder b;
  b.Box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
  return b.Finish();
}

MeshData Road() {
  Builder b;
  const float k = 0.5f - 0.03f;  // where the kerb lines begin, each side
  const Shade top = Grey(0.9f), line = kWhite, side = Grey(0.7f), bottom = Grey(0.6f);
  const Vec3 inside{0, 0, 0};
  // The top, the bottom and the two ends are split in three along x, so every edge meets one
  // other edge of the same length: a watertight slab.
  const float xs[] = {-0.5f, -k, k, 0.5f};
  for (int i = 0; i < 3; ++i) {
    const float x0 = xs[i], x1 = xs[i + 1];
    b.Polygon({{x0, 0.5f, -0.5f}, {x1, 0.5f, -0.5f}, {x1, 0.5f, 0.5f}, {x0, 0.5f, 0.5f}}, inside,
              i == 1 ? top : line);
    b.Polygon({{x0, -0.5f, -0.5f}, {x1, -0.5f, -0.5f}, {x1, -0.5f, 0.5f}, {x0, -0.5f, 0.5f}}, inside, bottom);
    for (float z : {-0.5f, 0.5f}) {
      b.Polygon({{x0, -0.5f, z}, {x1, -0.5f, z}, {x1, 0.5f, z}, {x0, 0.5f, z}}, inside, side);
    }
  }
  for (float x : {-0.5f, 0.5f}) {
    b.Polygon({{x, -0.5f, -0.5f}, {x, 0.5f, -0.5f}, {x, 0.5f, 0.5f}, {x, -0.5f, 0.5f}}, inside, side);
  }
  return b.Finish(true, 0.15f);
}

MeshData Quad(bool xyPlane) {
  Builder b;
  if (xyPlane) {
    b.Polygon({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {0, 0, 1});
  } else {
    b.Polygon({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, {0, -1, 0});
  }
  MeshData m = b.Finish(/*cull=*/false);
  if (xyPlane) {
    for (MeshVertex& v : m.vertices) v.uv = {v.position.x + 0.5f, v.position.y + 0.5f};
  }
  return m;
}

MeshData Sphere(int segments = 24, int rings = 14) {
  std::vector<std::pair<float, float>> pts;
  for (int i = 0; i <= rings; ++i) {
    float phi = kPi * static_cast<float>(i) / static_cast<float>(rings);
    pts.emplace_back(0.5f * std::sin(phi), -0.5f * std::cos(phi));
  }
  auto profile = SmoothProfile(pts, kWhite);
  for (ProfilePoint& q : profile) {
    Vec3 n = Normalize(Vec3{q.r, q.y, 0});  // a sphere's normal is its radius
    q.nr = n.x, q.ny = n.y;
  }
  Builder b;
  b.Lathe(profile, segments);
  return b.Finish();
}

MeshData Cylinder(int segments = 24) {
  std::vector<ProfilePoint> p;
  FlatRing(p, 0, 0.5f, -0.5f, kWhite);
  Side(p, 0.5f, -0.5f, 0.5f, kWhite);
  FlatRing(p, 0.5f, 0, 0.5f, kWhite);
  Builder b;
  b.Lathe(p, segments);
  return b.Finish();
}

// A capsule of radius r whose straight part runs from y = 0 to y = length, along y.
MeshData Capsule(float r, float length, Shade shade, int segments = 12, int cap = 5) {
  std::vector<std::pair<float, float>> pts;
  for (int i = 0; i <= cap; ++i) {
    float phi = 0.5f * kPi * static_cast<float>(i) / cap;
    pts.emplace_back(r * std::sin(phi), -r * std::cos(phi));
  }
  for (int i = 0; i <= cap; ++i) {
    float phi = 0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / cap;
    pts.emplace_back(r * std::sin(phi), length - r * std::cos(phi));
  }
  auto profile = SmoothProfile(pts, shade);
  // Each hemisphere's normals point from its own centre, which the averages above miss at the seam.
  for (ProfilePoint& q : profile) {
    float cy = q.y > length * 0.5f ? length : 0;
    Vec3 n = Normalize(Vec3{q.r, q.y - cy, 0});
    if (q.r > 0 && q.y >= 0 && q.y <= length) n = {1, 0, 0};
    q.nr = n.x, q.ny = n.y;
  }
  Builder b;
  b.Lathe(profile, segments);
  return b.Finish();
}

// `steps`: bands along each part of the profile between hoop edges, for the belly's curve;
// without `lips` the hoops are only bands of shade, the staves flush with them.
MeshData Barrel(int segments = 24, int steps = 3, bool lips = true) {
  const float end = 0.42f;  // radius at the lids; the belly reaches 0.5
  auto radius = [&](float y) { return end + (0.5f - end) * (1 - 4 * y * y); };
  const Shade wood = kWhite, hoop = Grey(0.55f), lid = Grey(0.8f);
  // Hoops sit between these heights; the profile changes shade with a hard step at their edges.
  const std::pair<float, float> hoops[] = {{-0.42f, -0.34f}, {-0.1f, -0.04f}, {0.04f, 0.1f}, {0.34f, 0.42f}};
  std::vector<float> cuts = {-0.5f};
  for (auto [a, c] : hoops) {
    cuts.push_back(a);
    cuts.push_back(c);
  }
  cuts.push_back(0.5f);

  std::vector<ProfilePoint> p;
  const float flush = lips ? 0 : 0.012f;
  FlatRing(p, 0, radius(-0.5f) + flush, -0.5f, lid);
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const bool isHoop = i % 2 == 1;
    const float lift = isHoop ? 0.012f : flush;  // hoops stand proud of the staves
    std::vector<std::pair<float, float>> pts;
    for (int k = 0; k <= steps; ++k) {
      float y = Lerp(cuts[i], cuts[i + 1], static_cast<float>(k) / steps);
      pts.emplace_back(radius(y) + lift, y);
    }
    auto part = SmoothProfile(pts, isHoop ? hoop : wood);
    if (i > 0 && lips) {
      // A hoop's lip: a flat step from the previous part's radius to this one's.
      const float from = p.back().r, to = part.front().r;
      FlatRing(p, from, to, cuts[i], isHoop ? hoop : wood);
    }
    part.front().breakBefore = true;
    p.insert(p.end(), part.begin(), part.end());
  }
  FlatRing(p, radius(0.5f) + flush, 0, 0.5f, lid);
  Builder b;
  b.Lathe(p, segments);
  return b.Finish(true, 0.25f);
}

MeshData Drum(int segments = 32) {
  const Shade body = kWhite, rim = Grey(0.65f);
  const float rimR = 0.54f, rimW = 0.06f;
  std::vector<ProfilePoint> p;
  FlatRing(p, 0, rimR, -0.5f, rim);
  Side(p, rimR, -0.5f, -0.5f + rimW, rim);
  FlatRing(p, rimR, 0.5f, -0.5f + rimW, rim);
  Side(p, 0.5f, -0.5f + rimW, 0.5f - rimW, body);
  FlatRing(p, 0.5f, rimR, 0.5f - rimW, rim);
  Side(p, rimR, 0.5f - rimW, 0.5f, rim);
  FlatRing(p, rimR, 0, 0.5f, rim);
  Builder lathe;
  lathe.Lathe(p, segments);
  MeshData along = lathe.Finish();
  // Turn the y axis onto x.
  Builder b;
  b.Append(along, Vec3::One(), Quat::AngleAxis(-90, {0, 0, 1}), {});
  return b.Finish(true, 0.35f);
}

MeshData Gate() {
  Builder b;
  const Shade post = kWhite, foot = Grey(0.7f);
  for (float x : {-0.45f, 0.45f}) {
    b.Box({x, 0.47f, 0}, {0.05f, 0.47f, 0.06f});
    b.Box({x > 0 ? 0.44f : -0.44f, 0.03f, 0}, {0.06f, 0.03f, 0.1f}, foot, foot, foot);
  }
  b.Box({0, 0.94f, 0}, {0.5f, 0.06f, 0.07f}, post, post, post);
  return b.Finish(true, 0.4f);
}

// Segments around the palm, the fingers and the cuff, and steps round each finger's tip.
struct HandDetail {
  int palm = 16, palmRings = 10, finger = 12, tip = 5, cuff = 16;
};

MeshData Hand(HandDetail d = {}) {
  Builder b;
  const Shade glove = kWhite, cuff = Grey(0.85f);
  MeshData ball = Sphere(d.palm, d.palmRings);
  b.Append(ball, {0.5f, 0.46f, 0.24f}, Quat::Identity(), {0, 0.28f, 0});  // palm
  struct Finger {
    float x, length;
  };
  const Finger fingers[] = {{-0.165f, 0.26f}, {-0.055f, 0.31f}, {0.055f, 0.29f}, {0.165f, 0.22f}};
  for (const Finger& f : fingers) {
    b.Append(Capsule(0.07f, f.length, glove, d.finger, d.tip), Vec3::One(),
             Quat::AngleAxis(f.x * 25, {0, 0, -1}), {f.x, 0.42f, 0});
  }
  b.Append(Capsule(0.08f, 0.2f, glove, d.finger, d.tip), Vec3::One(), Quat::AngleAxis(-55, {0, 0, 1}),
           {0.2f, 0.2f, -0.02f});
  MeshData cuffMesh = Cylinder(d.cuff);
  for (MeshVertex& v : cuffMesh.vertices) v.shade = cuff;
  b.Append(cuffMesh, {0.44f, 0.14f, 0.3f}, Quat::Identity(), {0, 0.04f, 0});
  MeshData hand = b.Finish(true, 0.3f);
  // Centre the glove on the origin, one unit high.
  const Vec3 c = hand.boundsCenter();
  const float h = hand.boundsMax.y - hand.boundsMin.y;
  Builder out;
  out.Append(hand, Vec3::One() / h, Quat::Identity(), -c / h);
  return out.Finish(true, 0.3f);
}

// The gem's thin girdle: the band between its crown and its pavilion.
constexpr float kGirdleTop = 0.15f, kGirdleBottom = 0.11f;

// A cut gem, unit diameter at its girdle: an octagonal table, a crown of star and upper girdle
// facets, a thin girdle, and a pavilion of lower girdle and main facets down to the culet.
// Without the girdle (for far away) the crown meets the pavilion halfway up where it stood.
MeshData Diamond(bool withGirdle = true) {
  const float top = 0.35f, pavilionMid = -0.13f, culet = -0.35f;
  const float girdleTop = withGirdle ? kGirdleTop : 0.5f * (kGirdleTop + kGirdleBottom);
  const float girdleBottom = withGirdle ? kGirdleBottom : girdleTop;
  const float table = 0.28f, girdle = 0.5f, pavilion = 0.26f;
  auto at = [](float radius, float angleDeg, float y) {
    float a = angleDeg * kDegToRad;
    return Vec3{radius * std::cos(a), y, radius * std::sin(a)};
  };
  // Indices wrap, so neighbouring facets share bit-identical corners.
  auto wrap = [](int i, int n) { return static_cast<float>(((i % n) + n) % n); };
  auto T = [&](int i) { return at(table, 45.0f * wrap(i, 8), top); };
  auto G = [&](int j, float y) { return at(girdle, 22.5f * wrap(j, 16), y); };
  auto P = [&](int i) { return at(pavilion, 45.0f * wrap(i, 8), pavilionMid); };
  const Vec3 inside{0, 0, 0};
  Builder b;
  std::vector<Vec3> tableCorners;
  for (int i = 0; i < 8; ++i) tableCorners.push_back(T(i));
  b.Polygon(tableCorners, inside);
  for (int i = 0; i < 8; ++i) {
    b.Tri(T(i), T(i + 1), G(2 * i + 1, girdleTop), inside);             // star facet
    b.Tri(T(i), G(2 * i + 1, girdleTop), G(2 * i, girdleTop), inside);  // upper girdle facets
    b.Tri(T(i), G(2 * i, girdleTop), G(2 * i - 1, girdleTop), inside);
  }
  for (int j = 0; withGirdle && j < 16; ++j) {
    b.Polygon({G(j, girdleBottom), G(j + 1, girdleBottom), G(j + 1, girdleTop), G(j, girdleTop)}, inside);
  }
  const Vec3 tip{0, culet, 0};
  for (int i = 0; i < 8; ++i) {
    b.Tri(G(2 * i - 1, girdleBottom), G(2 * i, girdleBottom), P(i), inside);  // lower girdle facets
    b.Tri(G(2 * i, girdleBottom), G(2 * i + 1, girdleBottom), P(i), inside);
    b.Tri(P(i), G(2 * i + 1, girdleBottom), P(i + 1), inside);
    b.Tri(P(i), P(i + 1), tip, inside);  // pavilion main facet
  }
  return b.Finish(true, 0.9f);
}

// The mark a diamond leaves: an octagon (one unit across its flats) with a bevel up to a smaller
// table.
MeshData Print() {
  const float corner = 0.5f / std::cos(22.5f * kDegToRad);
  const float half = 0.04f, bevelY = 0.0f, table = 0.64f * corner;
  auto at = [](float radius, int i, float y) {
    float a = (45.0f * static_cast<float>(i % 8) + 22.5f) * kDegToRad;
    return Vec3{radius * std::cos(a), y, radius * std::sin(a)};
  };
  const Vec3 inside{0, 0, 0};
  Builder b;
  std::vector<Vec3> topFace, bottomFace;
  for (int i = 0; i < 8; ++i) {
    topFace.push_back(at(table, i, half));
    bottomFace.push_back(at(corner, i, -half));
    b.Polygon({at(corner, i, bevelY), at(corner, i + 1, bevelY), at(table, i + 1, half), at(table, i, half)},
              inside);
    b.Polygon(
        {at(corner, i, -half), at(corner, i + 1, -half), at(corner, i + 1, bevelY), at(corner, i, bevelY)},
        inside);
  }
  b.Polygon(topFace, inside);
  b.Polygon(bottomFace, inside);
  return b.Finish(true, 0.6f);
}

// How far, in pixels, a coarser form's outline may stray from the true curve when it is chosen:
// under this the change of form is lost in the edge's own rounding to pixels.
constexpr float kOutlinePixels = 0.5f;

// How far a chord of `segments` around a circle falls short of it, as a share of its radius.
float Chord(int segments) { return 1 - std::cos(kPi / static_cast<float>(segments)); }

// The largest on-screen radius of a mesh's bounding sphere (`bounding` in the mesh's units) at
// which a curve of radius `curve`, drawn `stray` short of it (a share of that radius), keeps the
// outline within kOutlinePixels.
float OutlineHolds(float stray, float curve, float bounding) {
  return kOutlinePixels / stray * bounding / curve;
}

// A coarser form takes the full mesh's bounds, so culling and shadows do not see it change.
MeshDetail Form(MeshData coarse, const MeshData& full, float maxPixels) {
  coarse.boundsMin = full.boundsMin;
  coarse.boundsMax = full.boundsMax;
  return {std::move(coarse), maxPixels};
}

}  // namespace

std::vector<MeshDetail> BuildMeshDetails(std::string_view name) {
  std::vector<MeshDetail> forms;
  // Segments are multiples of four, so a coarser form still reaches the full one's extremes on
  // both axes. Each form's profile keeps pace with its segments.
  if (name == mesh::kSphere) {
    const MeshData full = Sphere();
    const float r = full.boundingRadius();
    for (int n : {16, 12, 8}) forms.push_back(Form(Sphere(n, n / 2), full, OutlineHolds(Chord(n), 0.5f, r)));
  } else if (name == mesh::kCylinder) {
    const MeshData full = Cylinder();
    const float r = full.boundingRadius();
    for (int n : {16, 12, 8}) forms.push_back(Form(Cylinder(n), full, OutlineHolds(Chord(n), 0.5f, r)));
  } else if (name == mesh::kBarrel) {
    // Around, along the belly's curve (the longest part between hoop edges bulges 0.0046 units
    // over a chord), and without the lips, the hoops' 0.012 units proud of the staves.
    const MeshData full = Barrel();
    const float r = full.boundingRadius(), belly = 0.512f;
    auto holds = [&](int segments, int steps, bool lips) {
      const float along = 0.0046f / static_cast<float>(steps * steps);
      return OutlineHolds(Chord(segments) + (along + (lips ? 0 : 0.012f)) / belly, belly, r);
    };
    forms.push_back(Form(Barrel(16, 2), full, holds(16, 2, true)));
    forms.push_back(Form(Barrel(12, 1), full, holds(12, 1, true)));
    forms.push_back(Form(Barrel(8, 1), full, holds(8, 1, true)));
    forms.push_back(Form(Barrel(8, 1, false), full, holds(8, 1, false)));
  } else if (name == mesh::kDrum) {
    const MeshData full = Drum();
    const float r = full.boundingRadius();
    for (int n : {24, 16, 12, 8}) forms.push_back(Form(Drum(n), full, OutlineHolds(Chord(n), 0.54f, r)));
  } else if (name == mesh::kDiamond) {
    // Without its girdle: the outline moves by at most half the girdle's height where the band
    // stood, and every facet that catches the light keeps its place, tilted a few degrees.
    const MeshData full = Diamond();
    const float r = full.boundingRadius(), girdle = 0.5f;
    const float stray = 0.5f * (kGirdleTop - kGirdleBottom) / girdle;
    forms.push_back(Form(Diamond(false), full, OutlineHolds(stray, girdle, r)));
  } else if (name == mesh::kHand) {
    // Its curves, in the glove's unit height: the palm, a finger and the cuff; a finger's tip
    // turns a quarter circle in its steps.
    const MeshData full = Hand();
    const float r = full.boundingRadius(), palm = 0.3f, finger = 0.085f, cuff = 0.26f;
    auto holds = [&](const HandDetail& d) {
      const float tip = 1 - std::cos(0.25f * kPi / static_cast<float>(d.tip));
      return std::min({OutlineHolds(Chord(d.palm), palm, r),
                       OutlineHolds(std::max(Chord(d.finger), tip), finger, r),
                       OutlineHolds(Chord(d.cuff), cuff, r)});
    };
    for (const HandDetail& d : {HandDetail{12, 6, 8, 2, 12}, HandDetail{8, 4, 6, 2, 8}}) {
      forms.push_back(Form(Hand(d), full, holds(d)));
    }
  }
  return forms;
}

TopFaceMesh TopFaces(const MeshData& mesh) {
  TopFaceMesh out;
  MeshData& top = out.mesh;
  top.boundsMin = mesh.boundsMin;
  top.boundsMax = mesh.boundsMax;
  top.cullBackFaces = mesh.cullBackFaces;
  top.defaultGlossiness = mesh.defaultGlossiness;
  std::vector<int> placed(mesh.vertices.size(), -1);
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vec3 a = mesh.vertices[mesh.indices[t]].position, b = mesh.vertices[mesh.indices[t + 1]].position,
               c = mesh.vertices[mesh.indices[t + 2]].position;
    if (const Vec3 n = Cross(b - a, c - a); n.y < -1e-6f) {  // it faces down
      if (std::find(out.under.begin(), out.under.end(), n) == out.under.end()) out.under.push_back(n);
      continue;
    }
    for (std::size_t k = t; k < t + 3; ++k) {
      int& at = placed[mesh.indices[k]];
      if (at < 0) {
        at = static_cast<int>(top.vertices.size());
        top.vertices.push_back(mesh.vertices[mesh.indices[k]]);
      }
      top.indices.push_back(static_cast<std::uint16_t>(at));
    }
  }
  return out;
}

float MeshData::boundingRadius() const {
  const Vec3 c = boundsCenter();
  float r2 = 0;
  for (const MeshVertex& v : vertices) r2 = std::max(r2, Dot(v.position - c, v.position - c));
  return std::sqrt(r2);
}

MeshData BuildMesh(std::string_view name) {
  static const std::pair<std::string_view, std::function<MeshData()>> kBuilders[] = {
      {mesh::kBox, Box},
      {mesh::kSphere, [] { return Sphere(); }},
      {mesh::kCylinder, [] { return Cylinder(); }},
      {mesh::kDiamond, [] { return Diamond(); }},
      {mesh::kQuad, [] { return Quad(false); }},
      {mesh::kRoad, Road},
      {mesh::kBarrel, [] { return Barrel(); }},
      {mesh::kGate, Gate},
      {mesh::kHand, [] { return Hand(); }},
      {mesh::kDrum, [] { return Drum(); }},
      {mesh::kPrint, Print},
      {kSpriteMesh, [] { return Quad(true); }},
  };
  for (const auto& [n, build] : kBuilders) {
    if (n == name) return build();
  }
  return {};
}

}  // namespace facet::gfx

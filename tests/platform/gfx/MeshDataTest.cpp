// The procedural meshes: every named mesh exists, indexes only its own vertices, winds its
// triangles outward with normals that agree, and the solids are watertight (back faces are
// culled, so a hole or an inward triangle would show as a missing face on screen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "platform/gfx/MeshData.h"
#include "platform/gfx/MeshNames.h"

namespace facet::gfx {
namespace {

Vec3 FaceNormal(const MeshData& m, std::size_t tri) {
  const Vec3 a = m.vertices[m.indices[tri * 3]].position;
  const Vec3 b = m.vertices[m.indices[tri * 3 + 1]].position;
  const Vec3 c = m.vertices[m.indices[tri * 3 + 2]].position;
  return Cross(b - a, c - a);
}

// Positions welded on a fine grid: seams and hard edges duplicate vertices.
using Point = std::tuple<long, long, long>;
Point Weld(Vec3 p) {
  auto q = [](float v) { return std::lround(static_cast<double>(v) * 1e4); };
  return {q(p.x), q(p.y), q(p.z)};
}

// Every directed edge of a closed, consistently wound surface is matched by the same edge the
// other way round. Returns the number of edges that are not.
int OpenEdges(const MeshData& m) {
  std::map<std::pair<Point, Point>, int> directed;
  for (std::size_t t = 0; t < m.indices.size() / 3; ++t) {
    if (Length(FaceNormal(m, t)) < 1e-9f) continue;  // a degenerate sliver bounds nothing
    for (int e = 0; e < 3; ++e) {
      const Point a = Weld(m.vertices[m.indices[t * 3 + static_cast<std::size_t>(e)]].position);
      const Point b = Weld(m.vertices[m.indices[t * 3 + static_cast<std::size_t>((e + 1) % 3)]].position);
      ++directed[{a, b}];
    }
  }
  int open = 0;
  for (const auto& [edge, count] : directed) {
    auto back = directed.find({edge.second, edge.first});
    if (back == directed.end() || back->second != count) ++open;
  }
  return open;
}

// Six times the enclosed volume (divergence theorem): positive when the triangles face out.
double SignedVolume6(const MeshData& m) {
  double v = 0;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    v += static_cast<double>(Dot(a, Cross(b, c)));
  }
  return v;
}

// What every mesh the renderer draws must be.
void ExpectWellFormed(const MeshData& m) {
  ASSERT_GT(m.triangleCount(), 0);
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (std::uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
  for (const MeshVertex& v : m.vertices) {
    ASSERT_NEAR(Length(v.normal), 1.0f, 1e-3f);
    ASSERT_TRUE(v.position.x >= m.boundsMin.x && v.position.x <= m.boundsMax.x);
    ASSERT_TRUE(v.position.y >= m.boundsMin.y && v.position.y <= m.boundsMax.y);
    ASSERT_TRUE(v.position.z >= m.boundsMin.z && v.position.z <= m.boundsMax.z);
  }
  // Vertex normals lean the way their triangle faces: lighting and culling agree.
  int disagreeing = 0;
  for (std::size_t t = 0; t < m.indices.size() / 3; ++t) {
    const Vec3 n = FaceNormal(m, t);
    if (Length(n) < 1e-9f) continue;
    for (int k = 0; k < 3; ++k) {
      if (Dot(m.vertices[m.indices[t * 3 + static_cast<std::size_t>(k)]].normal, n) <= 0) ++disagreeing;
    }
  }
  EXPECT_EQ(disagreeing, 0);
  // The renderer gives a triangle the shade of one corner: shades change only between faces.
  int blended = 0;
  for (std::size_t t = 0; t < m.indices.size() / 3; ++t) {
    const auto& a = m.vertices[m.indices[t * 3]].shade;
    if (m.vertices[m.indices[t * 3 + 1]].shade != a || m.vertices[m.indices[t * 3 + 2]].shade != a) ++blended;
  }
  EXPECT_EQ(blended, 0);
  if (m.cullBackFaces) {
    EXPECT_EQ(OpenEdges(m), 0) << "a culled solid must be watertight";
    EXPECT_GT(SignedVolume6(m), 0) << "triangles must wind outward";
  }
}

TEST(MeshDataTest, EveryNamedMeshIsWellFormed) {
  std::vector<std::string_view> names(mesh::kAll.begin(), mesh::kAll.end());
  names.push_back(kSpriteMesh);
  for (std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    ExpectWellFormed(BuildMesh(name));
  }
  EXPECT_TRUE(BuildMesh("no such mesh").vertices.empty());
}

// The round meshes have coarser forms for far away: each a whole solid like the full one, filling
// the same box (culling and shadows read the full mesh's), with fewer triangles and a smaller
// size on the screen the coarser it is.
TEST(MeshDataTest, CoarserFormsAreTheSameShapeInFewerTriangles) {
  const std::string_view round[] = {mesh::kSphere, mesh::kCylinder, mesh::kBarrel, mesh::kDrum, mesh::kHand};
  for (std::string_view name : mesh::kAll) {
    SCOPED_TRACE(std::string(name));
    const MeshData full = BuildMesh(name);
    const std::vector<MeshDetail> forms = BuildMeshDetails(name);
    if (std::find(std::begin(round), std::end(round), name) != std::end(round)) {
      EXPECT_GE(forms.size(), 2u);
    } else if (name == mesh::kDiamond) {
      EXPECT_EQ(forms.size(), 1u) << "the gem without its girdle";
    } else {
      EXPECT_TRUE(forms.empty()) << "a flat-faced mesh keeps its facets";
    }
    int triangles = full.triangleCount();
    float pixels = 1e9f;
    for (const MeshDetail& f : forms) {
      SCOPED_TRACE(f.maxPixels);
      ExpectWellFormed(f.mesh);
      EXPECT_LT(f.mesh.triangleCount(), triangles);
      EXPECT_LT(f.maxPixels, pixels);
      EXPECT_GT(f.maxPixels, 4.0f) << "a form for things too small to see is no saving";
      triangles = f.mesh.triangleCount();
      pixels = f.maxPixels;
      EXPECT_EQ(f.mesh.boundsMin, full.boundsMin);
      EXPECT_EQ(f.mesh.boundsMax, full.boundsMax);
      // It reaches out to the full mesh's box: a coarser outline is not a smaller one.
      Vec3 lo = f.mesh.vertices[0].position, hi = lo;
      for (const MeshVertex& v : f.mesh.vertices) lo = Min(lo, v.position), hi = Max(hi, v.position);
      EXPECT_LT(Length(lo - full.boundsMin) + Length(hi - full.boundsMax), 0.02f);
      EXPECT_EQ(f.mesh.cullBackFaces, full.cullBackFaces);
      EXPECT_EQ(f.mesh.defaultGlossiness, full.defaultGlossiness);
    }
  }
}

// The nearest front face a ray meets, or a large number.
float NearestHit(const MeshData& m, Vec3 from, Vec3 dir) {
  float best = 1e9f;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
               c = m.vertices[m.indices[i + 2]].position;
    const Vec3 e1 = b - a, e2 = c - a;
    if (Dot(Cross(e1, e2), dir) >= 0) continue;  // culled: seen from behind
    const Vec3 p = Cross(dir, e2);
    const float det = Dot(e1, p);
    const Vec3 t = from - a;
    const float u = Dot(t, p) / det;
    const Vec3 q = Cross(t, e1);
    const float v = Dot(dir, q) / det;
    const float d = Dot(e2, q) / det;
    if (u >= 0 && v >= 0 && u + v <= 1 && d > 0) best = std::min(best, d);
  }
  return best;
}

// A print lies flat and face up: without the faces under it, it looks the same from every side
// above, down to each facet's edge.
TEST(MeshDataTest, TopFacesLookTheSameFromAbove) {
  for (std::string_view name : {mesh::kDiamond, mesh::kPrint, mesh::kBox, mesh::kCylinder}) {
    SCOPED_TRACE(std::string(name));
    MeshData full = BuildMesh(name);
    MeshData top = TopFaces(full).mesh;
    EXPECT_LT(top.triangleCount(), full.triangleCount());
    EXPECT_EQ(top.boundsMin, full.boundsMin);
    EXPECT_EQ(top.boundsMax, full.boundsMax);
    for (MeshData* m : {&full, &top}) {
      for (MeshVertex& v : m->vertices) v.position.y *= 0.25f;  // as flat as a print lies
    }
    int hits = 0;
    for (float elevation : {20.0f, 45.0f, 90.0f}) {
      for (int azimuth = 0; azimuth < 360; azimuth += 30) {
        const float e = elevation * kDegToRad, a = static_cast<float>(azimuth) * kDegToRad;
        const Vec3 dir{-std::cos(e) * std::cos(a), -std::sin(e), -std::cos(e) * std::sin(a)};
        for (float x = -0.55f; x <= 0.55f; x += 0.1f) {
          for (float z = -0.55f; z <= 0.55f; z += 0.1f) {
            const Vec3 from = Vec3{x, 0, z} - dir * 5.0f;
            const float d = NearestHit(full, from, dir);
            ASSERT_EQ(NearestHit(top, from, dir), d) << elevation << " " << azimuth << " " << x << " " << z;
            if (d < 1e8f) ++hits;
          }
        }
      }
    }
    EXPECT_GT(hits, 500);
  }
}

TEST(MeshDataTest, UnitSizesMatchWhatContentScales) {
  struct Case {
    std::string_view name;
    Vec3 size;  // of the bounds
    Vec3 center;
  };
  const Case cases[] = {
      {mesh::kBox, {1, 1, 1}, {0, 0, 0}},        {mesh::kRoad, {1, 1, 1}, {0, 0, 0}},
      {mesh::kSphere, {1, 1, 1}, {0, 0, 0}},     {mesh::kCylinder, {1, 1, 1}, {0, 0, 0}},
      {mesh::kQuad, {1, 0, 1}, {0, 0, 0}},       {mesh::kGate, {1, 1, 0.2f}, {0, 0.5f, 0}},
      {mesh::kBarrel, {1, 1, 1}, {0, 0, 0}},     {mesh::kPrint, {1, 0.08f, 1}, {0, 0, 0}},
      {mesh::kDiamond, {1, 0.7f, 1}, {0, 0, 0}}, {mesh::kHand, {0, 1, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const MeshData m = BuildMesh(c.name);
    const Vec3 size = m.boundsMax - m.boundsMin;
    // Round shapes reach their unit size at their widest points; a zero means "any".
    if (c.size.x > 0) {
      EXPECT_NEAR(size.x, c.size.x, 0.03f);
    }
    EXPECT_NEAR(size.y, c.size.y, 0.03f);
    if (c.size.z > 0) {
      EXPECT_NEAR(size.z, c.size.z, 0.03f);
    }
    EXPECT_NEAR(m.boundsCenter().x, c.center.x, 0.03f);
    EXPECT_NEAR(m.boundsCenter().y, c.center.y, 0.03f);
  }
  // The drum lies along x, its rims a little proud of its unit diameter.
  const MeshData drum = BuildMesh(mesh::kDrum);
  EXPECT_NEAR(drum.boundsMax.x - drum.boundsMin.x, 1.0f, 1e-4f);
  EXPECT_NEAR(drum.boundsMax.y - drum.boundsMin.y, 1.08f, 0.01f);
}

TEST(MeshDataTest, TheDiamondIsACutGem) {
  const MeshData d = BuildMesh(mesh::kDiamond);
  // Flat facets: each triangle's corners carry its own face normal, so no two facets blend.
  std::map<Point, int> facetNormals;
  for (std::size_t t = 0; t < d.indices.size() / 3; ++t) {
    const Vec3 n = Normalize(FaceNormal(d, t));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(Dot(d.vertices[d.indices[t * 3 + static_cast<std::size_t>(k)]].normal, n), 1.0f, 1e-4f);
    }
    // A convex gem: every facet faces away from its middle.
    const Vec3 a = d.vertices[d.indices[t * 3]].position;
    EXPECT_GT(Dot(n, a - d.boundsCenter()), 0) << "triangle " << t;
    auto q = [](float v) { return std::lround(static_cast<double>(v) * 100); };
    ++facetNormals[{q(n.x), q(n.y), q(n.z)}];
  }
  // A flat table on top, a point (culet) at the bottom, and many distinct facets between.
  const Point up{0, 100, 0};
  EXPECT_EQ(facetNormals[up], 6) << "the octagonal table: six triangles facing straight up";
  int atBottom = 0;
  for (const MeshVertex& v : d.vertices) atBottom += v.position.y < d.boundsMin.y + 1e-4f ? 1 : 0;
  EXPECT_EQ(atBottom, 8) << "the culet: one point shared by the eight pavilion mains";
  EXPECT_GE(facetNormals.size(), 70u);

  // Far away, without its girdle: each facet still faces within a few degrees of its own, so it
  // catches the light as the gem turns where it did, and only the girdle's 32 are gone.
  const std::vector<MeshDetail> far = BuildMeshDetails(mesh::kDiamond);
  ASSERT_EQ(far.size(), 1u);
  const MeshData& f = far[0].mesh;
  EXPECT_EQ(f.triangleCount(), d.triangleCount() - 32);
  for (std::size_t t = 0; t < f.indices.size() / 3; ++t) {
    const Vec3 n = Normalize(FaceNormal(f, t));
    float best = -1;
    for (std::size_t u = 0; u < d.indices.size() / 3; ++u)
      best = std::max(best, Dot(n, Normalize(FaceNormal(d, u))));
    EXPECT_GT(best, std::cos(4 * kDegToRad)) << "triangle " << t;
  }
}

}  // namespace
}  // namespace facet::gfx

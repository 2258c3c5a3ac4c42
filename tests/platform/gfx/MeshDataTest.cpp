// The procedural meshes: every named mesh exists, indexes only its own vertices, winds its
// triangles outward with normals that agree, and the solids are watertight (back faces are
// culled, so a hole or an inward triangle would show as a missing face on screen).
#include <gtest/gtest.h>

#include <cmath>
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

TEST(MeshDataTest, EveryNamedMeshIsWellFormed) {
  std::vector<std::string_view> names(mesh::kAll.begin(), mesh::kAll.end());
  names.push_back(kSpriteMesh);
  for (std::string_view name : names) {
    SCOPED_TRACE(std::string(name));
    const MeshData m = BuildMesh(name);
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
    if (m.cullBackFaces) {
      EXPECT_EQ(OpenEdges(m), 0) << "a culled solid must be watertight";
      EXPECT_GT(SignedVolume6(m), 0) << "triangles must wind outward";
    }
  }
  EXPECT_TRUE(BuildMesh("no such mesh").vertices.empty());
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
}

}  // namespace
}  // namespace facet::gfx

// The procedural meshes, built on the CPU: plain data the GPU side uploads once at start.
//
// Triangles wind counter-clockwise seen from outside (their right-hand-rule normal points out).
// Facetted shapes (box, diamond, print, gate) have one normal per face, so they shade flat;
// round ones (sphere, cylinder, barrel, drum, hand) share normals along their curves.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace facet::gfx {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;  // unit length
  Vec2 uv;
  std::array<std::uint8_t, 4> shade{255, 255, 255,
                                    255};  // multiplies the material colour: hoops, rims, kerbs
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // three per triangle
  Vec3 boundsMin, boundsMax;
  bool cullBackFaces = true;       // a solid: its inside is never seen
  float defaultGlossiness = 0.3f;  // when the material sets no "_Glossiness"

  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  Vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
  // Radius of the sphere around boundsCenter() that holds every vertex.
  float boundingRadius() const;
};

// The mesh of a name in mesh::kAll (see MeshNames.h), or of one of the renderer's own shapes
// ("sprite": a unit quad in the xy plane facing -z). Empty when the name is unknown.
MeshData BuildMesh(std::string_view name);

// A coarser form of a mesh, for when it is small on the screen.
struct MeshDetail {
  MeshData mesh;  // with the full mesh's bounds
  // Drawn while the full mesh's bounding sphere is at most this many pixels in radius on the
  // screen: its outline stays within half a pixel of the full mesh's.
  float maxPixels = 0;
};

// The coarser forms of a named mesh, finest first: for the round ones, and the gem without its
// girdle; none for the other flat-faced ones, whose facets are their look.
std::vector<MeshDetail> BuildMeshDetails(std::string_view name);

// The mesh without the triangles that face down: all a flat thing lying face up shows to a camera
// above it. Same bounds.
struct TopFaceMesh {
  MeshData mesh;
  std::vector<Vec3> under;  // the normals of the faces left out (not unit length), each once
};
TopFaceMesh TopFaces(const MeshData& mesh);

// The renderer's own sprite quad, for SpriteRenderer.
inline constexpr const char* kSpriteMesh = "sprite";

}  // namespace facet::gfx

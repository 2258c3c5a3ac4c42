// The renderer's GLSL ES 3.00 sources (WebGL2 runs them unchanged).
//
// Attribute locations are fixed, so one vertex array per mesh serves every program:
//   mesh      0 position, 1 normal, 2 uv, 3 shade
//   instance  4-6 model rows, 7 colour, 8 material (glossiness, emission), 9 deformation,
//             10 texture offset
//   particles 0 corner, 1 centre and size, 2 colour
//   quads     0 position, 1 uv, 2 colour, 3 params
#pragma once

namespace facet::gfx::shaders {

// Meshes and sprites: lit by default, unlit with "#define UNLIT 1"; "#define TEXTURED 1" samples
// the bound texture (a separate program: a software rasteriser pays for a sample even in a
// branch not taken).
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Blob shadows: the mesh vertex stage on a quad, a soft disc into the shadow mask.
extern const char* const kShadowFragment;
// A full-screen triangle: the sky, and the pass that lays the shadow mask on the scene.
extern const char* const kScreenVertex;
extern const char* const kSkyFragment;
extern const char* const kShadowResolveFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// Text and shapes.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

}  // namespace facet::gfx::shaders

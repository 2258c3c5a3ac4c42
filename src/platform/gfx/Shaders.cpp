/*
 * Holds the GLSL ES 3.00 sources that draw meshes, their soft shadows, the sky, a flat screen
 * tint, particles and the quads of text and shapes. The mesh vertex stage feeds both the mesh and
 * the shadow fragment stages, and the screen vertex stage feeds the sky and the flat tint;
 * particles and quads have a pair each. Stages link by the names and types of their in and out
 * variables, and flat must agree on both sides, so such a change has to be made in both strings.
 * GLSL wants #version first, which is why each literal opens directly on it.
 */
#include "platform/gfx/Shaders.h"

namespace facet::gfx::shaders {

// INSTANCE_WORDS and COPY_VECTORS must be defined after the #version line before this compiles.
// With uCopyVertices at 24, vertex 50 belongs to repeat 2 and reads from uFirstWord + 2 *
// INSTANCE_WORDS: twelve floats of rows, three words of packed bytes (lowest byte first), then two
// floats of offset. Zero returns early, before the division. The cofactor matrix needs no division
// either, so a flattened axis yields no infinities. The highlight's power runs from 8 at gloss 0
// through 64 at 0.5 to 512 at 1.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aShade;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iMaterial;
layout(location = 9) in vec4 iDeform;
layout(location = 10) in vec2 iOffset;
// Or many instances of a small mesh in one plain draw: its vertices repeated, and each repeat's
// instance read from the instance store bound as a block of words (INSTANCE_WORDS an instance,
// laid out as the attributes read them). A software GPU draws every instance of an instanced draw
// as a draw of its own.
layout(std140) uniform Instances {
  uvec4 uWords[COPY_VECTORS];
};
uniform int uCopyVertices;  // the vertices of one repeat; 0 for an instanced draw
uniform int uFirstWord;     // the draw's first instance, from the block's start

struct Instance {
  vec4 row0, row1, row2, color, material, deform;
  vec2 offset;
};

uint Word(int i) { return uWords[i >> 2][i & 3]; }
vec4 Bytes(uint w) { return vec4(uvec4(w, w >> 8, w >> 16, w >> 24) & 255u) / 255.0; }
vec4 Floats(int i) { return uintBitsToFloat(uvec4(Word(i), Word(i + 1), Word(i + 2), Word(i + 3))); }

Instance ReadInstance() {
  if (uCopyVertices == 0) return Instance(iRow0, iRow1, iRow2, iColor, iMaterial, iDeform, iOffset);
  int w = uFirstWord + gl_VertexID / uCopyVertices * INSTANCE_WORDS;
  return Instance(Floats(w), Floats(w + 4), Floats(w + 8), Bytes(Word(w + 12)), Bytes(Word(w + 13)),
                  Bytes(Word(w + 14)), uintBitsToFloat(uvec2(Word(w + 15), Word(w + 16))));
}

uniform mat4 uViewProjection;
uniform float uTexScale;  // texture repeats per world unit; 0 keeps the mesh's own coordinates
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
// Whole per triangle: a mesh's shade changes only where its faces meet, and the rest belongs
// to the instance. Flat, they cost nothing per pixel.
flat out vec4 vColor;
flat out vec3 vMaterial;  // glossiness, emission, and the highlight's power

// The three deformations: swell all round, squash down and out, balloon the top half.
vec3 Deform(vec3 p, vec3 w) {
  float swell = 1.0 + 0.3 * w.x;
  p *= vec3(swell, 1.0 + 0.12 * w.x, swell);
  p.y *= 1.0 - 0.3 * w.y;
  p.xz *= 1.0 + 0.22 * w.y;
  p.xz *= 1.0 + 0.45 * w.z * smoothstep(-0.5, 0.5, p.y);
  return p;
}

void main() {
  Instance inst = ReadInstance();
  vec3 p = aPosition;
  if (inst.deform.x + inst.deform.y + inst.deform.z > 0.0) p = Deform(p, inst.deform.xyz);
  vec4 p4 = vec4(p, 1.0);
  vWorld = vec3(dot(inst.row0, p4), dot(inst.row1, p4), dot(inst.row2, p4));
  vec3 c0 = vec3(inst.row0.x, inst.row1.x, inst.row2.x);
  vec3 c1 = vec3(inst.row0.y, inst.row1.y, inst.row2.y);
  vec3 c2 = vec3(inst.row0.z, inst.row1.z, inst.row2.z);
  // The cofactor matrix keeps normals upright under any scale; a mirror flips its sign.
  float det = dot(c0, cross(c1, c2));
  vNormal = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * aNormal * (det < 0.0 ? -1.0 : 1.0);
  if (uTexScale > 0.0) {
    // The object-space position at world size, on the face's main plane: a texture keeps its
    // size on a long road and turns with a spinning drum.
    vec3 s = p * vec3(length(c0), length(c1), length(c2)) * uTexScale;
    vec3 a = abs(aNormal);
    vUv = (a.y >= a.x && a.y >= a.z) ? s.xz : ((a.x >= a.z) ? s.zy : s.xy);
  } else {
    vUv = aUv;
  }
  vUv += inst.offset;
  vColor = vec4(inst.color.rgb * aShade.rgb, inst.color.a);
  vMaterial = vec3(inst.material.xy, exp2(3.0 + 6.0 * inst.material.x));
  gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// Defining TEXTURED multiplies colour and alpha by the texture; defining UNLIT skips the lighting
// but keeps the fog. The floor on dist2 keeps inversesqrt finite when the camera touches the
// surface. Back faces flip their normal, so both sides are lit. Side-on to the light, diffuse is
// 0.5 for a matte surface and 0.29 at full gloss. The mirrored sky is weighted by gloss squared,
// so it is absent at gloss 0 and stays at or below 0.85. Emission is added after lighting but
// before fog, so glowing things fade with distance too.
const char* const kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec3 vMaterial;
uniform vec3 uCamera;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSkyLight;  // what faces up sees
uniform vec3 uGround;    // what faces down sees
uniform float uFogDensity;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
out vec4 fragColor;

// Powers by products where the power is fixed: the browser's software rasteriser pays for every
// pow() in every pixel.
float Pow40(float s) {
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  return s16 * s16 * s8;
}

void main() {
  vec3 albedo = vColor.rgb;
  float alpha = vColor.a;
#ifdef TEXTURED
  vec4 t = texture(uTexture, vUv);
  albedo *= t.rgb;
  alpha *= t.a;
#endif
  vec3 toEye = uCamera - vWorld;
  float dist2 = max(dot(toEye, toEye), 1e-8);
  float invDist = inversesqrt(dist2);
  float dist = dist2 * invDist;
#ifdef UNLIT
  vec3 color = albedo;
#else
  vec3 v = toEye * invDist;
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float gloss = vMaterial.x;
  // Half-Lambert: the side away from the sun still reads its shape, nothing goes black. Glossy
  // things take a harder light, so their faces part more.
  float ndl = dot(n, uToLight);
  float diffuse = mix(ndl * 0.5 + 0.5, max(ndl, 0.0) * 0.85 + 0.15, gloss * 0.6);
  vec3 ambient = mix(uGround, uSkyLight, n.y * 0.5 + 0.5);
  vec3 color = albedo * (ambient * 0.42 + uLightColor * (0.66 * diffuse));
  // Glossy faces mirror a sky with a sun in it over a darker ground. Flat facets each catch one
  // part of it, which is what makes a cut gem flash as it turns.
  float ndv = max(dot(n, v), 0.0);
  float rim = 1.0 - ndv;
  float fresnel = rim * rim * rim;
  vec3 r = reflect(-v, n);
  float sun = max(dot(r, uToLight), 0.0);
  vec3 sky = r.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(r.y)) : mix(uHorizon, uGround * 0.45, clamp(-r.y * 4.0, 0.0, 1.0));
  vec3 env = sky * (0.6 + 0.6 * albedo) + uLightColor * (Pow40(sun) * 1.6);
  color = mix(color, env * mix(vec3(1.0), albedo, 0.6), gloss * gloss * (0.35 + 0.5 * fresnel));
  vec3 h = normalize(uToLight + v);
  float spec = pow(max(dot(n, h), 0.0), vMaterial.z) * (0.03 + 0.9 * gloss * gloss);
  color += uLightColor * spec + uHorizon * fresnel * 0.12;
  color += albedo * vMaterial.y;
#endif
  float haze = dist * uFogDensity;
  float fog = 1.0 - exp(-haze * haze);
  fragColor = vec4(mix(color, uHorizon, fog), alpha);
}
)";

// The texture coordinates must run from 0 to 1 across the quad: they are recentred so that r is 0
// in the middle and 1 at the edge. The disc is full out to 0.35, half strength at 0.675 and gone
// at 1, which leaves the corners clear. Fog lowers the alpha instead of mixing in the horizon
// colour, so a distant shadow vanishes rather than staying as a dark patch on hazed ground.
const char* const kShadowFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec3 vMaterial;
uniform vec3 uCamera;
uniform float uFogDensity;
out vec4 fragColor;

void main() {
  float r = length(vUv * 2.0 - 1.0);
  float disc = 1.0 - smoothstep(0.35, 1.0, r);
  float dist = length(uCamera - vWorld);
  float fog = 1.0 - exp(-pow(dist * uFogDensity, 2.0));
  fragColor = vec4(0.0, 0.0, 0.0, vColor.a * disc * (1.0 - fog));
}
)";

// Corners are already in clip space, from -1 to 1, so no matrix is needed. Depth comes out as
// exactly 1, so against a buffer cleared to 1 the depth test must accept equal values, or nothing
// is drawn.
const char* const kScreenVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
out vec2 vNdc;
void main() {
  vNdc = aCorner;
  gl_Position = vec4(aCorner, 1.0, 1.0);  // at the far plane: the sky shows only where nothing is
}
)";

// Each pixel's view ray is the forward axis plus the side axes scaled by uTan. uToLight must have
// unit length: if s reached 1.01, its 300th power would be near 20 and the glow would burn out.
// The power of 0.55 makes the sky leave the horizon colour quickly, already about 28% towards the
// zenith at a height of 0.1. Below the horizon the slight darkening is complete at a third down.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uTan;  // half the view's width and height at unit distance
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToLight;
uniform vec3 uLightColor;
out vec4 fragColor;

void main() {
  vec3 dir = normalize(uForward + vNdc.x * uTan.x * uRight + vNdc.y * uTan.y * uUp);
  float up = dir.y;
  vec3 color = up >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.55))
                         : mix(uHorizon, uHorizon * 0.88, clamp(-up * 3.0, 0.0, 1.0));
  // The sun's disc and glow, sun^300 and sun^12, by squaring: a pow() is two transcendentals in
  // every sky pixel of a software rasteriser.
  float s = max(dot(dir, uToLight), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s12 = s8 * s4, s16 = s8 * s8, s32 = s16 * s16;
  float s64 = s32 * s32, s128 = s64 * s64, s256 = s128 * s128;
  color += uLightColor * (s256 * s32 * s12 * 0.6 + s12 * 0.1);
  fragColor = vec4(color, 1.0);
}
)";

// Every covered pixel gets the same opaque colour, so any variation over the screen has to come
// from the draw's blend, stencil or depth state.
const char* const kShadowResolveFragment = R"(#version 300 es
precision mediump float;
in vec2 vNdc;
uniform vec3 uTint;
out vec4 fragColor;
void main() { fragColor = vec4(uTint, 1.0); }
)";

// The corners run from -1 to 1, so the offset is halved to make iCenter.w the full width: a size
// of 2 reaches 1 unit each way. uRight and uUp should be the camera's unit axes, which keep the
// square facing the viewer.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCenter;  // position and size
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vCorner = aCorner;
  vColor = iColor;
  vWorld = iCenter.xyz + (aCorner.x * uRight + aCorner.y * uUp) * (0.5 * iCenter.w);
  gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// The square's corners lie at r of about 1.41, beyond the fade that ends at 1, so they are
// discarded. Brightness falls from 1.3 times the colour at the centre to 1.0 at the rim. Alpha is
// settled before fog, so haze turns a particle to the horizon colour without thinning it.
const char* const kParticleFragment = R"(#version 300 es
precision highp float;
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCamera;
uniform vec3 uHorizon;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, r));
  if (a <= 0.003) discard;
  vec3 color = vColor.rgb * (1.0 + 0.3 * (1.0 - r));
  float dist = length(uCamera - vWorld);
  float fog = 1.0 - exp(-pow(dist * uFogDensity, 2.0));
  fragColor = vec4(mix(color, uHorizon, fog), a);
}
)";

// vUv has two meanings, chosen by the mode in aParams.w: atlas coordinates for a glyph, or the
// offset from the rect's centre for a shape, in the same units as the half size. vParams is flat
// and so comes from one vertex of each triangle, which means all the corners of a quad must carry
// equal values.
const char* const kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vParams;
void main() {
  vUv = aUv;
  vColor = aColor;
  vParams = aParams;
  gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// vParams.w picks the mode: below 0.5 a glyph, up to 1.5 a plain shape, then 2 + fill clockwise or
// 4 + fill anticlockwise. A full clockwise fill is 3.0, still under the 3.5 split. So 2.25 paints
// the quarter from twelve to three o'clock, since atan takes x first and measures from straight
// up. For glyphs, an outline of 0.1 moves the outer edge from 0.5 to 0.4 in the distance field.
// For shapes, a half size of 50 by 20 with radius 10 puts the point (50, 0) at distance 0, right
// on the edge.
const char* const kQuadFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vParams;
uniform sampler2D uAtlas;
uniform vec4 uOutline;  // the colour of glyph outlines
out vec4 fragColor;

void main() {
  float mode = vParams.w;
  if (mode < 0.5) {
    // A glyph: the distance field's 0.5 is the outline of the letter.
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.7, 1.0 / 255.0);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float o = vParams.x;
    if (o > 0.0) {
      float edge = smoothstep(0.5 - o - w, 0.5 - o + w, d);
      fragColor = vec4(mix(uOutline.rgb, vColor.rgb, fill), max(fill, edge * uOutline.a) * vColor.a);
    } else {
      fragColor = vec4(vColor.rgb, vColor.a * fill);
    }
    if (fragColor.a <= 0.003) discard;
    return;
  }
  // A shape: a rounded rect by its distance function, smoothed over one pixel.
  vec2 halfSize = vParams.xy;
  float radius = vParams.z;
  vec2 q = abs(vUv) - halfSize + radius;
  float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
  float aa = max(fwidth(dist), 1e-3);
  float a = 1.0 - smoothstep(-0.5 * aa, 0.5 * aa, dist);
  if (mode >= 1.5) {
    // A radial fill from twelve o'clock.
    bool anticlockwise = mode >= 3.5;
    float fill = mode - (anticlockwise ? 4.0 : 2.0);
    float angle = atan(vUv.x, vUv.y);
    float turn = angle < 0.0 ? angle / 6.2831853 + 1.0 : angle / 6.2831853;
    if (anticlockwise) turn = 1.0 - turn;
    a *= turn <= fill ? 1.0 : 0.0;
  }
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace facet::gfx::shaders

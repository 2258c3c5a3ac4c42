#include "platform/gfx/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <initializer_list>

#include <fmt/format.h>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/gfx/GlProgram.h"
#include "platform/gfx/MeshData.h"
#include "platform/gfx/MeshNames.h"
#include "platform/gfx/Shaders.h"
#include "platform/gfx/Textures.h"

namespace facet::gfx {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Mesh vertices as uploaded: 36 bytes.
struct GpuVertex {
  float px, py, pz, nx, ny, nz, u, v;
  std::array<std::uint8_t, 4> shade;
};
static_assert(sizeof(GpuVertex) == 36);

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// One vertex attribute read from the bound array buffer: floats, or bytes read as 0..1.
struct Attribute {
  GLuint location;
  GLint size;
  GLenum type;  // GL_FLOAT or GL_UNSIGNED_BYTE
  std::size_t offset;
  GLuint divisor = 0;  // 1: one value per instance
};

// Points each attribute at the bound buffer, `stride` bytes a vertex from `base`, and switches it
// on unless `enable` is false (the instance attributes, switched on once and re-pointed per batch).
void SetAttributes(std::initializer_list<Attribute> attributes, GLsizei stride, std::size_t base = 0,
                   bool enable = true) {
  for (const Attribute& a : attributes) {
    if (enable) glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.size, a.type, a.type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, stride,
                          Offset(base + a.offset));
    if (a.divisor) glVertexAttribDivisor(a.location, a.divisor);
  }
}

constexpr Color kShadowTint{0.08f, 0.1f, 0.2f, 1};  // shadows lean blue, like a sky-lit shade
constexpr Color kOutline{0.05f, 0.05f, 0.12f, 0.8f};

void Uniform(int location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void Uniform(int location, Color c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

std::string StatsText(const RenderStats& s, double frameMs, double worstMs, int width, int height) {
  return fmt::format(
      "{:.1f} ms/frame ({:.0f} fps), worst {:.1f}\n{} draw calls, {} triangles\n{} instances in {} batches\n"
      "CPU: gather {:.2f} ms, submit {:.2f} ms\n{} x {}",
      frameMs, frameMs > 0 ? 1000.0 / frameMs : 0.0, worstMs, s.drawCalls, s.triangles, s.instances,
      s.batches, s.buildMs, s.submitMs, width, height);
}

Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (!ready_ && meshes_.empty()) return;
  for (const GpuMesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  }
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  if (atlas_) glDeleteTextures(1, &atlas_);
  for (unsigned p : {lit_.id, unlit_.id, shadow_.id, sky_.id, resolve_, particles_.id, quads_.id}) {
    if (p) glDeleteProgram(p);
  }
  for (unsigned b : {screenTriangle_, particleCorners_, quadIndexBuffer_, instanceStream_.buffer,
                     shadowStream_.buffer, particleStream_.buffer, quadStream_.buffer}) {
    if (b) glDeleteBuffers(1, &b);
  }
  for (unsigned v : {screenVao_, particleVao_, quadVao_}) {
    if (v) glDeleteVertexArrays(1, &v);
  }
  for (const Stream& s : stillBuffers_) {
    if (s.buffer) glDeleteBuffers(1, &s.buffer);
  }
}

bool Renderer::Init() {
  const auto start = Clock::now();
  if (!BuildPrograms()) return false;
  const double programsMs = MsSince(start);
  UploadMeshes();
  const double meshesMs = MsSince(start) - programsMs;
  UploadTextures();
  log::Info("renderer: programs {:.0f} ms, meshes {:.0f} ms, textures {:.0f} ms", programsMs, meshesMs,
            MsSince(start) - programsMs - meshesMs);

  // The full-screen triangle of the sky and the shadow pass.
  const float corners[] = {-1, -1, 3, -1, -1, 3};
  glGenVertexArrays(1, &screenVao_);
  glBindVertexArray(screenVao_);
  glGenBuffers(1, &screenTriangle_);
  glBindBuffer(GL_ARRAY_BUFFER, screenTriangle_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  SetAttributes({{0, 2, GL_FLOAT, 0}}, 0);

  // Particles: a corner strip, and the per-particle stream.
  const float strip[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glGenBuffers(1, &particleCorners_);
  glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
  glBufferData(GL_ARRAY_BUFFER, sizeof strip, strip, GL_STATIC_DRAW);
  SetAttributes({{0, 2, GL_FLOAT, 0}}, 0);
  glGenBuffers(1, &particleStream_.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, particleStream_.buffer);
  SetAttributes({{1, 4, GL_FLOAT, 0, 1}, {2, 4, GL_UNSIGNED_BYTE, offsetof(ParticleInstance, color), 1}},
                sizeof(ParticleInstance));

  // Quads: text and shapes.
  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glGenBuffers(1, &quadStream_.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, quadStream_.buffer);
  SetAttributes({{0, 3, GL_FLOAT, offsetof(QuadVertex, x)},
                 {1, 2, GL_FLOAT, offsetof(QuadVertex, u)},
                 {2, 4, GL_UNSIGNED_BYTE, offsetof(QuadVertex, color)},
                 {3, 4, GL_FLOAT, offsetof(QuadVertex, params)}},
                sizeof(QuadVertex));
  glGenBuffers(1, &quadIndexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);  // part of the quad vertex array
  EnsureQuadIndices(1024);
  glBindVertexArray(0);

  glGenBuffers(1, &instanceStream_.buffer);
  glGenBuffers(1, &shadowStream_.buffer);
  // Asked once: a query in the frame would wait for the GPU (in a browser, for its process).
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits_);
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    log::Error("renderer: GL error 0x{:x} while setting up", error);
    return false;
  }
  ready_ = true;
  return true;
}

bool Renderer::BuildPrograms() {
  // Every program started before the first is asked how it went (GlProgram.h).
  std::vector<PendingProgram> pending;
  pending.push_back(StartProgram("lit", shaders::kMeshVertex, shaders::kMeshFragment));
  pending.push_back(StartProgram("unlit", shaders::kMeshVertex, shaders::kMeshFragment, "#define UNLIT 1\n"));
  pending.push_back(StartProgram("shadow", shaders::kMeshVertex, shaders::kShadowFragment));
  pending.push_back(StartProgram("sky", shaders::kScreenVertex, shaders::kSkyFragment));
  pending.push_back(StartProgram("shadow resolve", shaders::kScreenVertex, shaders::kShadowResolveFragment));
  pending.push_back(StartProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment));
  pending.push_back(StartProgram("quad", shaders::kQuadVertex, shaders::kQuadFragment));
  std::size_t next = 0;
  auto finish = [&] { return FinishProgram(pending[next++]); };

  auto mesh = [&](MeshProgram& p) {
    p.id = finish();
    if (!p.id) return false;
    auto at = [&](const char* u) { return glGetUniformLocation(p.id, u); };
    p.viewProjection = at("uViewProjection");
    p.texScale = at("uTexScale");
    p.camera = at("uCamera");
    p.toLight = at("uToLight");
    p.lightColor = at("uLightColor");
    p.zenith = at("uZenith");
    p.horizon = at("uHorizon");
    p.ground = at("uGround");
    p.skyLight = at("uSkyLight");
    p.fogDensity = at("uFogDensity");
    p.textured = at("uTextured");
    p.texture = at("uTexture");
    return true;
  };
  bool ok = mesh(lit_);
  ok = mesh(unlit_) && ok;
  ok = mesh(shadow_) && ok;

  sky_.id = finish();
  if (sky_.id) {
    auto at = [&](const char* u) { return glGetUniformLocation(sky_.id, u); };
    sky_.right = at("uRight");
    sky_.up = at("uUp");
    sky_.forward = at("uForward");
    sky_.tan = at("uTan");
    sky_.zenith = at("uZenith");
    sky_.horizon = at("uHorizon");
    sky_.toLight = at("uToLight");
    sky_.lightColor = at("uLightColor");
  }
  resolve_ = finish();
  if (resolve_) resolveTint_ = glGetUniformLocation(resolve_, "uTint");
  particles_.id = finish();
  if (particles_.id) {
    auto at = [&](const char* u) { return glGetUniformLocation(particles_.id, u); };
    particles_.viewProjection = at("uViewProjection");
    particles_.right = at("uRight");
    particles_.up = at("uUp");
    particles_.camera = at("uCamera");
    particles_.horizon = at("uHorizon");
    particles_.fogDensity = at("uFogDensity");
  }
  quads_.id = finish();
  if (quads_.id) {
    quads_.matrix = glGetUniformLocation(quads_.id, "uMatrix");
    quads_.atlas = glGetUniformLocation(quads_.id, "uAtlas");
    quads_.outline = glGetUniformLocation(quads_.id, "uOutline");
  }
  return ok && sky_.id && resolve_ && particles_.id && quads_.id;
}

void Renderer::UploadMeshes() {
  for (const std::string& name : CatalogueMeshNames()) {
    const MeshData data = BuildMesh(name);
    std::vector<GpuVertex> vertices;
    vertices.reserve(data.vertices.size());
    for (const MeshVertex& v : data.vertices) {
      vertices.push_back({v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                          v.uv.x, v.uv.y, v.shade});
    }
    GpuMesh m;
    m.indexCount = static_cast<int>(data.indices.size());
    m.cull = data.cullBackFaces;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    SetAttributes({{0, 3, GL_FLOAT, offsetof(GpuVertex, px)},
                   {1, 3, GL_FLOAT, offsetof(GpuVertex, nx)},
                   {2, 2, GL_FLOAT, offsetof(GpuVertex, u)},
                   {3, 4, GL_UNSIGNED_BYTE, offsetof(GpuVertex, shade)}},
                  sizeof(GpuVertex));
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    // The instance attributes read from the instance stream; their offsets are set per batch.
    for (GLuint loc = 4; loc <= 10; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    meshes_.push_back(m);
  }
  glBindVertexArray(0);
}

void Renderer::UploadTextures() {
  auto upload = [](int w, int h, const std::uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
  };
  const std::uint8_t white[4] = {255, 255, 255, 255};
  textures_.push_back(upload(1, 1, white));
  textureScales_.push_back(1);
  for (std::string_view name : kTextureNames) {
    const TextureImage image = MakeTexture(name);
    textures_.push_back(upload(image.width, image.height, image.rgba.data()));
    textureScales_.push_back(image.repeatsPerUnit);
  }
}

void Renderer::SetFont(std::optional<FontAtlas> font) {
  font_ = std::move(font);
  if (!ready_) return;
  if (!font_) {
    if (atlas_) glDeleteTextures(1, &atlas_);
    atlas_ = 0;
    return;
  }
  if (!atlas_) glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->width, font_->height, 0, GL_RED, GL_UNSIGNED_BYTE,
               font_->pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Renderer::Upload(Stream& stream, unsigned target, const void* data, std::size_t bytes) {
  glBindBuffer(target, stream.buffer);
  if (bytes > stream.capacity) {
    stream.capacity = std::max<std::size_t>(bytes + bytes / 2, 4096);
  }
  // A fresh store each frame (orphaning): the GPU may still read last frame's.
  glBufferData(target, static_cast<GLsizeiptr>(stream.capacity), nullptr, GL_STREAM_DRAW);
  if (bytes > 0 && data) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void Renderer::EnsureQuadIndices(std::size_t quads) {
  if (quads <= quadIndexCapacity_) return;
  std::size_t capacity = std::max<std::size_t>(quads + quads / 2, 1024);
  std::vector<std::uint32_t> indices;
  indices.reserve(capacity * 6);
  for (std::uint32_t q = 0; q < capacity; ++q) {
    const std::uint32_t b = q * 4;
    indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  // The element buffer belongs to the quad vertex array: bind that first.
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  quadIndexCapacity_ = capacity;
}

void Renderer::BindInstances(std::size_t first) {
  const std::size_t base = first * sizeof(InstanceData);
  const GLsizei stride = sizeof(InstanceData);
  SetAttributes({{4, 4, GL_FLOAT, 0},  // the model matrix, three rows
                 {5, 4, GL_FLOAT, 16},
                 {6, 4, GL_FLOAT, 32},
                 {7, 4, GL_UNSIGNED_BYTE, offsetof(InstanceData, color)},
                 {8, 4, GL_UNSIGNED_BYTE, offsetof(InstanceData, material)},
                 {9, 4, GL_UNSIGNED_BYTE, offsetof(InstanceData, deform)},
                 {10, 2, GL_FLOAT, offsetof(InstanceData, textureOffset)}},
                stride, base, false);
}

void Renderer::SetFrameUniforms(const MeshProgram& p) {
  const FrameData& f = frame_;
  glUseProgram(p.id);
  glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, f.camera.viewProjection.m.data());
  Uniform(p.camera, f.camera.position);
  Uniform(p.toLight, f.lighting.toLight);
  Uniform(p.lightColor, f.lighting.light);
  Uniform(p.zenith, f.sky.zenith);
  Uniform(p.horizon, f.sky.horizon);
  Uniform(p.ground, f.lighting.ground);
  Uniform(p.skyLight, Lerp(Color::White(), f.sky.zenith, 0.3f));
  glUniform1f(p.fogDensity, f.sky.fogDensity);
  glUniform1i(p.texture, 0);
  glUniform1f(p.textured, 0);
  glUniform1f(p.texScale, 0);
}

void Renderer::DrawInstanced(const Batch& b, BatchState& state) {
  const KeyTable& keys = builder_.keys();
  const BatchKey& key = keys.Get(b.key);
  const GpuMesh& mesh = meshes_[key.mesh];
  const MeshProgram& program = key.program == kProgramUnlit ? unlit_ : lit_;
  if (&program != state.program) {
    glUseProgram(program.id);
    state.program = &program;
    state.texture = -1;
  }
  if (key.texture != state.texture) {
    glBindTexture(GL_TEXTURE_2D, textures_[key.texture]);
    glUniform1f(program.textured, key.texture ? 1.0f : 0.0f);
    // The sprite quad keeps its own 0..1 coordinates; everything else repeats by world size.
    const bool sprite = builder_.meshes()[key.mesh].name == kSpriteMesh;
    glUniform1f(program.texScale, key.texture && !sprite ? textureScales_[key.texture] : 0.0f);
    state.texture = key.texture;
  }
  if (mesh.cull) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glFrontFace(key.flags & kMirrored ? GL_CCW : GL_CW);
  glBindVertexArray(mesh.vao);
  BindInstances(b.first);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(b.count));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<long long>(mesh.indexCount / 3) * b.count;
  stats_.instances += static_cast<int>(b.count);
}

void Renderer::DrawBatches(const std::vector<std::uint32_t>& order) {
  BatchState state;
  for (std::uint32_t index : order) DrawInstanced(frame_.batches.batches()[index], state);
  glFrontFace(GL_CW);
}

void Renderer::UploadStill() {
  const std::vector<StillBatch>& still = builder_.still();
  if (stillBuffers_.size() < still.size()) stillBuffers_.resize(still.size());
  for (std::size_t key = 0; key < still.size(); ++key) {
    const StillBatch& b = still[key];
    Stream& gpu = stillBuffers_[key];
    const std::size_t size = b.instances.size();
    std::size_t from = std::min<std::size_t>(b.changedFrom, size);
    if (from == size) continue;
    if (!gpu.buffer) glGenBuffers(1, &gpu.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
    if (size * sizeof(InstanceData) > gpu.capacity) {  // a bigger store, filled afresh
      gpu.capacity = std::max<std::size_t>((size + size / 2) * sizeof(InstanceData), 16384);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.capacity), nullptr, GL_DYNAMIC_DRAW);
      from = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from * sizeof(InstanceData)),
                    static_cast<GLsizeiptr>((size - from) * sizeof(InstanceData)), b.instances.data() + from);
    stats_.instanceBytes += static_cast<long long>((size - from) * sizeof(InstanceData));
  }
  builder_.StillUploaded();
}

void Renderer::DrawStill() {
  BatchState state;
  for (const Batch& b : frame_.still) {
    glBindBuffer(GL_ARRAY_BUFFER, stillBuffers_[b.key].buffer);
    DrawInstanced(b, state);
  }
  glFrontFace(GL_CW);
}

void Renderer::DrawSky() {
  const FrameData& f = frame_;
  glUseProgram(sky_.id);
  Uniform(sky_.right, f.camera.right);
  Uniform(sky_.up, f.camera.up);
  Uniform(sky_.forward, f.camera.forward);
  glUniform2f(sky_.tan, f.camera.tanHalfFov * f.camera.aspect, f.camera.tanHalfFov);
  Uniform(sky_.zenith, f.sky.zenith);
  Uniform(sky_.horizon, f.sky.horizon);
  Uniform(sky_.toLight, f.lighting.toLight);
  Uniform(sky_.lightColor, f.lighting.light);
  glBindVertexArray(screenVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  stats_.triangles += 1;
}

void Renderer::DrawShadows() {
  const auto& shadows = frame_.shadows;
  if (shadows.empty()) return;
  Upload(shadowStream_, GL_ARRAY_BUFFER, shadows.data(), shadows.size() * sizeof(InstanceData));
  const bool mask = alphaBits_ > 0;

  SetFrameUniforms(shadow_);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -2);
  glDisable(GL_CULL_FACE);
  if (mask) {
    // Into alpha, keeping the strongest shadow at each pixel.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glBlendEquation(GL_MAX);
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  const GpuMesh& quad = meshes_[static_cast<std::size_t>(builder_.MeshIndex(mesh::kQuad))];
  glBindVertexArray(quad.vao);
  BindInstances(0);
  glDrawElementsInstanced(GL_TRIANGLES, quad.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(shadows.size()));
  ++stats_.drawCalls;
  stats_.triangles += static_cast<long long>(quad.indexCount / 3) * static_cast<long long>(shadows.size());
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBlendEquation(GL_FUNC_ADD);

  if (mask) {
    // The scene takes the tint where the mask says, in one pass over the screen.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    glUseProgram(resolve_);
    Uniform(resolveTint_, kShadowTint);
    glBindVertexArray(screenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
    glEnable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void Renderer::DrawParticles() {
  const auto& p = frame_.particles;
  if (p.empty()) return;
  Upload(particleStream_, GL_ARRAY_BUFFER, p.data(), p.size() * sizeof(ParticleInstance));
  const FrameData& f = frame_;
  glUseProgram(particles_.id);
  glUniformMatrix4fv(particles_.viewProjection, 1, GL_FALSE, f.camera.viewProjection.m.data());
  Uniform(particles_.right, f.camera.right);
  Uniform(particles_.up, f.camera.up);
  Uniform(particles_.camera, f.camera.position);
  Uniform(particles_.horizon, f.sky.horizon);
  glUniform1f(particles_.fogDensity, f.sky.fogDensity);
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(p.size()));
  ++stats_.drawCalls;
  stats_.triangles += 2 * static_cast<long long>(p.size());
}

void Renderer::DrawQuads(const QuadList& quads, std::size_t firstQuad, const Mat4& matrix) {
  const std::size_t count = quads.quadCount();
  if (count == 0) return;
  glUseProgram(quads_.id);
  glUniformMatrix4fv(quads_.matrix, 1, GL_FALSE, matrix.m.data());
  glBindVertexArray(quadVao_);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                 Offset(firstQuad * 6 * sizeof(std::uint32_t)));
  ++stats_.drawCalls;
  stats_.triangles += 2 * static_cast<long long>(count);
}

// The frame-time overlay's text and the dark panel behind it, at the top left, sized for the screen.
void Renderer::BuildOverlay(const FontAtlas* font, int height) {
  overlayQuads_.Clear();
  if (overlay_.empty() || !font) return;
  const float size = std::max(14.0f, static_cast<float>(height) / 60.0f);
  const Affine placement = Affine::FromTrs({size * 0.6f, static_cast<float>(height) - size * 0.5f, 0},
                                           Quat::Identity(), Vec3::One());
  QuadList text;
  const TextBlock block = text.Text(font, overlay_, size, TextAlign::TopLeft, Color::White(), 0, placement);
  const float pad = size * 0.3f;
  overlayQuads_.Rect({{size * 0.6f - pad, static_cast<float>(height) - size * 0.5f - block.size.y - pad},
                      {size * 0.6f + block.size.x + pad, static_cast<float>(height) - size * 0.5f + pad}},
                     {}, {0, 0, 0, 0.6f}, pad);
  overlayQuads_.vertices.insert(overlayQuads_.vertices.end(), text.vertices.begin(), text.vertices.end());
}

bool Renderer::ClearFrame(int width, int height) {
  glViewport(0, 0, width, height);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Color clear = frame_.sky.horizon;
  glClearColor(clear.r, clear.g, clear.b, 0);  // alpha 0: the shadow mask starts empty
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ready_ || width <= 0 || height <= 0) return false;
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glActiveTexture(GL_TEXTURE0);
  return true;
}

void Renderer::DrawSolid() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Each batch's bucket goes to its place in one fresh store.
  const BatchList& list = frame_.batches;
  Upload(instanceStream_, GL_ARRAY_BUFFER, nullptr, list.instanceCount() * sizeof(InstanceData));
  stats_.instanceBytes += static_cast<long long>(list.instanceCount() * sizeof(InstanceData));
  for (const Batch& b : list.batches()) {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(b.first * sizeof(InstanceData)),
                    static_cast<GLsizeiptr>(b.count * sizeof(InstanceData)), list.Instances(b).data());
  }
  SetFrameUniforms(unlit_);
  SetFrameUniforms(lit_);
  DrawBatches(frame_.solid);
  UploadStill();
  DrawStill();
}

// Blended meshes, farthest first; they test depth but leave it be. Then the particles.
void Renderer::DrawBlended() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceStream_.buffer);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawBatches(frame_.blended);
  glDisable(GL_CULL_FACE);
  DrawParticles();
}

// One upload for every quad of the frame: world labels, the screen layer, the overlay.
void Renderer::DrawTextAndScreen(int width, int height) {
  quadScratch_.vertices.clear();
  const auto& world3d = frame_.worldText.vertices;
  const auto& screen = frame_.screen.vertices;
  quadScratch_.vertices.insert(quadScratch_.vertices.end(), world3d.begin(), world3d.end());
  quadScratch_.vertices.insert(quadScratch_.vertices.end(), screen.begin(), screen.end());
  quadScratch_.vertices.insert(quadScratch_.vertices.end(), overlayQuads_.vertices.begin(),
                               overlayQuads_.vertices.end());
  if (quadScratch_.vertices.empty()) return;
  EnsureQuadIndices(quadScratch_.quadCount());
  Upload(quadStream_, GL_ARRAY_BUFFER, quadScratch_.vertices.data(),
         quadScratch_.vertices.size() * sizeof(QuadVertex));
  glUseProgram(quads_.id);
  glUniform1i(quads_.atlas, 0);
  glUniform4f(quads_.outline, kOutline.r, kOutline.g, kOutline.b, kOutline.a);
  glBindTexture(GL_TEXTURE_2D, atlas_ ? atlas_ : textures_[0]);
  // World labels sit on their gates' faces: pulled toward the camera so they win the depth test.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -8);
  DrawQuads(frame_.worldText, 0, frame_.camera.viewProjection);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_DEPTH_TEST);
  const Mat4 ortho = Mat4::Ortho(static_cast<float>(width), static_cast<float>(height));
  DrawQuads(frame_.screen, frame_.worldText.quadCount(), ortho);
  DrawQuads(overlayQuads_, frame_.worldText.quadCount() + frame_.screen.quadCount(), ortho);
}

// Leaves an opaque picture for the window system and the screenshot, and GL's state as found.
void Renderer::FinishFrame() {
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void Renderer::Draw(const World& world, int width, int height, float blend) {
  stats_ = {};
  const auto start = Clock::now();
  const FontAtlas* font = font_ ? &*font_ : nullptr;
  builder_.Build(world, width, height, font, frame_, blend);
  BuildOverlay(font, height);
  stats_.buildMs = MsSince(start);

  const auto submit = Clock::now();
  if (!ClearFrame(width, height)) return;
  if (frame_.sky.gradient) DrawSky();
  DrawSolid();
  DrawShadows();
  DrawBlended();
  DrawTextAndScreen(width, height);
  FinishFrame();
  stats_.batches = static_cast<int>(frame_.batches.batches().size());
  stats_.submitMs = MsSince(submit);
}

}  // namespace facet::gfx

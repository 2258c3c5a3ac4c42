#include "platform/gfx/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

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
constexpr int kResolveAskedAt = 30;  // the resolve whose errors are asked for

// Copies: a mesh repeated up to kMostCopies times in at most kCopyVertices vertices, its
// instances read from a uniform block of kCopyVectors (the shader's COPY_VECTORS), which holds
// kMostCopies instances after any start GL's alignment allows up to 256 bytes before the first.
constexpr std::size_t kMostCopies = 128;
constexpr std::size_t kCopyVertices = 16384;
// A batch that would take more draws of copies than this goes in one instanced draw: the draws
// of a frame never grow with the number of instances (a long trail of prints seen at once).
constexpr std::size_t kMostCopyDraws = 8;
constexpr std::size_t kInstanceWords = sizeof(InstanceData) / 4;
static_assert(sizeof(InstanceData) == kInstanceWords * 4, "instances are read as whole words");
constexpr std::size_t kCopyVectors = (kMostCopies * kInstanceWords + 256 / 4 + 3) / 4;
constexpr std::size_t kCopyBlockBytes = kCopyVectors * 16;
static_assert(kCopyBlockBytes <= 16384, "GL promises uniform blocks of 16 KiB, no more");

// An instance store's capacity: what `bytes` fit in, and room past the end for a whole block of
// copies read from the last instances.
bool Holds(std::size_t capacity, std::size_t bytes) { return bytes + kCopyBlockBytes <= capacity; }
std::size_t CapacityFor(std::size_t bytes, std::size_t least) {
  return std::max(bytes + bytes / 2, least) + kCopyBlockBytes;
}

}  // namespace

bool UniformCache::Changed(int location, const float* v, int n) {
  if (location < 0) return false;
  if (location >= kLocations) return true;
  const std::uint32_t bit = 1u << location;
  float* held = values_[static_cast<std::size_t>(location)].data();
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(float);
  if ((known_ & bit) && std::memcmp(held, v, bytes) == 0) return false;
  std::memcpy(held, v, bytes);
  known_ |= bit;
  return true;
}

namespace {

// Uniforms of the program in use, set only when their value changed.
void Uniform(UniformCache& c, int location, float x) {
  if (c.Changed(location, &x, 1)) glUniform1f(location, x);
}
void Uniform(UniformCache& c, int location, Vec3 v) {
  const float f[3] = {v.x, v.y, v.z};
  if (c.Changed(location, f, 3)) glUniform3fv(location, 1, f);
}
void Uniform(UniformCache& c, int location, Color v) { Uniform(c, location, Vec3{v.r, v.g, v.b}); }
void Uniform(UniformCache& c, int location, const Mat4& m) {
  if (c.Changed(location, m.m.data(), 16)) glUniformMatrix4fv(location, 1, GL_FALSE, m.m.data());
}
void UniformInt(UniformCache& c, int location, int i) {
  const float f = static_cast<float>(i);
  if (c.Changed(location, &f, 1)) glUniform1i(location, i);
}

}  // namespace

std::string StatsText(const RenderStats& s, double frameMs, double worstMs, int width, int height) {
  return fmt::format(
      "{:.1f} ms/frame ({:.0f} fps), worst {:.1f}\n{} draw calls, {} triangles\n{} instances in {} batches\n"
      "CPU: gather {:.2f} ms, submit {:.2f} ms\n{} x {}",
      frameMs, frameMs > 0 ? 1000.0 / frameMs : 0.0, worstMs, s.drawCalls, s.triangles, s.instances,
      s.batches, s.buildMs, s.submitMs, width, height);
}

Renderer::Renderer() : Renderer(BuildCatalogue()) {}

Renderer::Renderer(std::vector<CatalogueMesh> catalogue)
    : builder_(catalogue), catalogue_(std::move(catalogue)) {}

Renderer::~Renderer() {
  if (!ready_ && meshes_.empty()) return;
  for (const GpuMesh& m : meshes_) {
    for (unsigned b : {m.vertices, m.indices, m.copyVertices, m.copyIndices}) {
      if (b) glDeleteBuffers(1, &b);
    }
    if (m.copyVao) glDeleteVertexArrays(1, &m.copyVao);
  }
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  if (atlas_) glDeleteTextures(1, &atlas_);
  for (unsigned p : {lit_.id, unlit_.id, litTextured_.id, unlitTextured_.id, shadow_.id, sky_.id, resolve_,
                     particles_.id, quads_.id}) {
    if (p) glDeleteProgram(p);
  }
  for (unsigned b : {copyBlock_, screenTriangle_, particleCorners_, quadIndexBuffer_, shadowStream_.buffer,
                     particleStream_.buffer, quadStream_.buffer, instanceStream_.buffer}) {
    if (b) glDeleteBuffers(1, &b);
  }
  for (unsigned v : {screenVao_, particleVao_, quadVao_, shadowVao_}) {
    if (v) glDeleteVertexArrays(1, &v);
  }
  for (const KeyArrays& k : keyArrays_) {
    for (unsigned v : {k.vao, k.stillVao}) {
      if (v) glDeleteVertexArrays(1, &v);
    }
  }
  for (const Stream& s : stillBuffers_) {
    if (s.buffer) glDeleteBuffers(1, &s.buffer);
  }
  FreeTarget();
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

  // The blob shadows: quads read from their own stream.
  glGenBuffers(1, &shadowStream_.buffer);
  shadowVao_ = MeshArray(meshes_[static_cast<std::size_t>(builder_.MeshIndex(mesh::kQuad))]);
  PointInstances(shadowStream_.buffer, 0);
  glBindVertexArray(0);
  // Asked once: a query in the frame would wait for the GPU (in a browser, for its process).
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits_);
  // Every mesh draw has a block of words bound, read or not: a GL may check that it is there.
  GLint alignment = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  blockAlignment_ = std::max(alignment, 4);
  canCopy_ = alignment <= 256;
  if (!canCopy_)
    log::Warn("renderer: uniform blocks aligned to {} bytes: every batch is instanced", alignment);
  glGenBuffers(1, &copyBlock_);
  glBindBuffer(GL_UNIFORM_BUFFER, copyBlock_);
  glBufferData(GL_UNIFORM_BUFFER, kCopyBlockBytes, nullptr, GL_STATIC_DRAW);
  glBindBufferRange(GL_UNIFORM_BUFFER, 0, copyBlock_, 0, kCopyBlockBytes);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  framebuffer_ = static_cast<unsigned>(bound);
  // The most samples the world's own target can have: GL's limit, and the colour format's.
  GLint maxSamples = 0, formatSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  glGetInternalformativ(GL_RENDERBUFFER, alphaBits_ > 0 ? GL_RGBA8 : GL_RGB8, GL_SAMPLES, 1, &formatSamples);
  maxSamples_ = std::min(maxSamples, formatSamples);
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    log::Error("renderer: GL error 0x{:x} while setting up", error);
    return false;
  }
  glDepthFunc(GL_LEQUAL);
  gl_ = {};  // set-up bound what it needed: nothing known from here
  ready_ = true;
  SetSamples(wantedSamples_);
  return true;
}

void Renderer::SetSamples(int samples) {
  wantedSamples_ = samples;
  ChooseTarget();
}

void Renderer::SetScale(float scale) {
  wantedScale_ = std::isfinite(scale) ? std::clamp(scale, kLeastScale, 1.0f) : 1.0f;
  ChooseTarget();
}

void Renderer::ChooseTarget() {
  if (!ready_) return;  // Init applies it
  scale_ = canScale_ ? wantedScale_ : 1.0f;
  const int s = scale_ < 1 ? 0 : std::min(wantedSamples_, maxSamples_);
  samples_ = s > 1 ? s : 0;
  // The next frame makes the one it needs.
  if (target_.samples != samples_ || target_.scale != scale_) FreeTarget();
}

bool Renderer::FollowTarget(int width, int height) {
  if (samples_ == 0 && scale_ >= 1) return false;
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale_)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale_)));
  if (target_.framebuffer && target_.width == w && target_.height == h) return true;
  FreeTarget();
  target_ = MakeTarget(samples_, w, h);
  // Asked once per target (it waits for the GPU): a size change, a new sample count or scale.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    GiveUpTarget("GL refused the world's target");
    return false;
  }
  target_.scale = scale_;
  if (samples_ > 0) {
    log::Info("renderer: drawing the world with {} samples at {} x {}", samples_, w, h);
  } else {
    log::Info("renderer: drawing the world at {:.2f} of each side, {} x {}, stretched to {} x {}", scale_, w,
              h, width, height);
  }
  return true;
}

Renderer::WorldTarget Renderer::MakeTarget(int samples, int width, int height) {
  WorldTarget t;
  t.samples = samples;
  t.width = width;
  t.height = height;
  // The framebuffer's own formats: the resolve copies colour as it is.
  auto storage = [&](unsigned& renderbuffer, GLenum format) {
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  };
  storage(t.color, alphaBits_ > 0 ? GL_RGBA8 : GL_RGB8);
  // Depth packed with stencil, as a browser's canvas and a window's framebuffer have it, though
  // nothing here uses the stencil: a software GPU then draws into this target with what it already
  // compiled for the framebuffer. With depth alone, the first frame at a smaller scale held the
  // page for 70-150 ms at 4x slower.
  storage(t.depth, GL_DEPTH24_STENCIL8);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &t.framebuffer);
  BindFramebuffer(t.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  return t;
}

void Renderer::DeleteTarget(const WorldTarget& target) {
  if (target.framebuffer) {
    // Never left bound: the next bind must not take a deleted name for the one GL holds.
    if (gl_.framebuffer == static_cast<int>(target.framebuffer)) BindFramebuffer(framebuffer_);
    glDeleteFramebuffers(1, &target.framebuffer);
  }
  for (unsigned r : {target.color, target.depth}) {
    if (r) glDeleteRenderbuffers(1, &r);
  }
}

void Renderer::FreeTarget() {
  DeleteTarget(target_);
  target_ = {};
}

// The frames go on at the frame's size, with the framebuffer's own antialiasing (or none): this
// GL won't be asked for what it refused again. A smaller world refused leaves the samples to be
// asked for on their own; samples refused, they go for good.
void Renderer::GiveUpTarget(const char* why) {
  if (scale_ < 1) {
    log::Warn("renderer: {}; drawing the world at full scale", why);
    canScale_ = false;
  } else {
    log::Warn("renderer: {}; drawing without antialiasing of its own", why);
    maxSamples_ = 0;
  }
  FreeTarget();
  BindFramebuffer(framebuffer_);
  ChooseTarget();
}

void Renderer::BindFramebuffer(unsigned framebuffer) {
  if (gl_.framebuffer == static_cast<int>(framebuffer)) return;
  gl_.framebuffer = static_cast<int>(framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void Renderer::SetViewport(int width, int height) {
  if (gl_.width == width && gl_.height == height) return;
  glViewport(0, 0, width, height);
  gl_.width = width;
  gl_.height = height;
}

void Renderer::StartPrograms() {
  if (!pending_.empty()) return;
  const std::string words =
      fmt::format("#define COPY_VECTORS {}\n#define INSTANCE_WORDS {}\n", kCopyVectors, kInstanceWords);
  pending_.push_back(StartProgram("lit", shaders::kMeshVertex, shaders::kMeshFragment, words));
  pending_.push_back(
      StartProgram("unlit", shaders::kMeshVertex, shaders::kMeshFragment, words + "#define UNLIT 1\n"));
  pending_.push_back(StartProgram("lit textured", shaders::kMeshVertex, shaders::kMeshFragment,
                                  words + "#define TEXTURED 1\n"));
  pending_.push_back(StartProgram("unlit textured", shaders::kMeshVertex, shaders::kMeshFragment,
                                  words + "#define UNLIT 1\n#define TEXTURED 1\n"));
  pending_.push_back(StartProgram("shadow", shaders::kMeshVertex, shaders::kShadowFragment, words));
  pending_.push_back(StartProgram("sky", shaders::kScreenVertex, shaders::kSkyFragment));
  pending_.push_back(StartProgram("shadow resolve", shaders::kScreenVertex, shaders::kShadowResolveFragment));
  pending_.push_back(StartProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment));
  pending_.push_back(StartProgram("quad", shaders::kQuadVertex, shaders::kQuadFragment));
  glFlush();  // to the GPU process now, not with the first question
}

bool Renderer::BuildPrograms() {
  // Every program started before the first is asked how it went (GlProgram.h).
  StartPrograms();
  const std::vector<PendingProgram> pending = std::move(pending_);
  pending_.clear();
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
    p.texture = at("uTexture");
    p.firstWord = at("uFirstWord");
    p.copyVertices = at("uCopyVertices");
    if (GLuint block = glGetUniformBlockIndex(p.id, "Instances"); block != GL_INVALID_INDEX) {
      glUniformBlockBinding(p.id, block, 0);
    }
    return true;
  };
  bool ok = mesh(lit_);
  ok = mesh(unlit_) && ok;
  ok = mesh(litTextured_) && ok;
  ok = mesh(unlitTextured_) && ok;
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
  for (const CatalogueMesh& c : catalogue_) {
    const MeshData& data = c.data;
    std::vector<GpuVertex> vertices;
    vertices.reserve(data.vertices.size());
    for (const MeshVertex& v : data.vertices) {
      vertices.push_back({v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
                          v.uv.x, v.uv.y, v.shade});
    }
    GpuMesh m;
    m.indexCount = static_cast<int>(data.indices.size());
    m.cull = data.cullBackFaces;
    m.layer = c.name == mesh::kRoad ? 1 : (c.name == mesh::kQuad ? 2 : 0);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);  // no vertex array bound: none takes it
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    m.vertexCount = static_cast<int>(vertices.size());
    if (vertices.size() * 2 <= kCopyVertices) m.indexData = data.indices;  // kept for making copies
    meshes_.push_back(m);
  }
  catalogue_ = {};  // in GL now
}

unsigned Renderer::VertexArray(unsigned vertices, unsigned indices) {
  unsigned vao = 0;
  glGenVertexArrays(1, &vao);
  BindVertexArray(vao);
  BindArrayBuffer(vertices);
  SetAttributes({{0, 3, GL_FLOAT, offsetof(GpuVertex, px)},
                 {1, 3, GL_FLOAT, offsetof(GpuVertex, nx)},
                 {2, 2, GL_FLOAT, offsetof(GpuVertex, u)},
                 {3, 4, GL_UNSIGNED_BYTE, offsetof(GpuVertex, shade)}},
                sizeof(GpuVertex));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  return vao;
}

unsigned Renderer::MeshArray(const GpuMesh& mesh) {
  const unsigned vao = VertexArray(mesh.vertices, mesh.indices);
  for (GLuint loc = 4; loc <= 10; ++loc) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  return vao;
}

Renderer::KeyArrays& Renderer::ArraysOf(std::uint32_t key) {
  if (keyArrays_.size() <= key) keyArrays_.resize(key + 1);
  return keyArrays_[key];
}

void Renderer::UploadTextures() {
  auto upload = [](int w, int h, const std::uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level a sample, not two blended: half the texels on the sea's whole surface. The
    // patterns are soft, so where one level gives way to the next does not show.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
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

void Renderer::Reserve(Stream& stream, std::size_t bytes) {
  if (Holds(stream.capacity, bytes)) return;
  stream.capacity = CapacityFor(bytes, 4096);
  BindArrayBuffer(stream.buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream.capacity), nullptr, GL_DYNAMIC_DRAW);
  stream.copy.clear();
}

namespace {
// The first and one past the last byte where `a` and `b` differ over `n` bytes; {n, n} when none.
// Compares eight bytes at a time: most of a frame's instances are as they were.
std::pair<std::size_t, std::size_t> Changed(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  auto word = [](const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  std::size_t from = 0;
  while (from + 8 <= n && word(a + from) == word(b + from)) from += 8;
  while (from < n && a[from] == b[from]) ++from;
  if (from == n) return {n, n};
  std::size_t to = n;
  while (to >= from + 8 && word(a + to - 8) == word(b + to - 8)) to -= 8;
  while (to > from && a[to - 1] == b[to - 1]) --to;
  return {from, to};
}
}  // namespace

std::size_t Renderer::Write(Stream& stream, std::size_t offset, const void* data, std::size_t bytes) {
  if (bytes == 0) return 0;
  const auto* in = static_cast<const std::uint8_t*>(data);
  std::vector<std::uint8_t>& copy = stream.copy;
  // The changed part: from the first byte that differs to the last; past the known copy, all.
  const std::size_t known = copy.size() > offset ? std::min(bytes, copy.size() - offset) : 0;
  const std::uint8_t* held = copy.data() + (known ? offset : 0);
  auto [from, to] = Changed(in, held, known);
  if (known == bytes && from == to) return 0;
  if (known < bytes) to = bytes;
  if (copy.size() < offset + bytes) copy.resize(offset + bytes);
  std::memcpy(copy.data() + offset + from, in + from, to - from);
  BindArrayBuffer(stream.buffer);
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset + from), static_cast<GLsizeiptr>(to - from),
                  in + from);
  return to - from;
}

void Renderer::Upload(Stream& stream, const void* data, std::size_t bytes) {
  Reserve(stream, bytes);
  Write(stream, 0, data, bytes);
}

// Each key keeps its region while its instances fit, so its vertex array keeps pointing where it
// did; one that outgrows its region lays every region out afresh, with room to grow. The store's
// copy tells what changed, and the changed spans go up with as few calls as sense allows: two
// spans closer than kJoinGap go up as one, unchanged bytes between them too (in a browser a call
// costs more than copying a few kilobytes).
void Renderer::UploadInstances() {
  constexpr std::size_t kJoinGap = 8192;
  const BatchList& list = frame_.batches;
  Stream& stream = instanceStream_;
  bool fits = true;
  for (const Batch& b : list.batches()) {
    if (b.count > ArraysOf(b.key).room) fits = false;
  }
  if (!fits) {
    std::vector<std::size_t> counts(keyArrays_.size(), 0);
    for (const Batch& b : list.batches()) counts[b.key] = b.count;
    std::size_t next = 0;
    for (std::size_t key = 0; key < keyArrays_.size(); ++key) {
      KeyArrays& k = keyArrays_[key];
      if (counts[key] > k.room) k.room = std::max<std::size_t>(counts[key] + counts[key] / 2, 8);
      k.region = next;
      next += k.room;
    }
    if (!stream.buffer) glGenBuffers(1, &stream.buffer);
    Reserve(stream, next * sizeof(InstanceData));
  }
  std::vector<std::uint8_t>& copy = stream.copy;
  std::size_t lo = ~std::size_t{0}, hi = 0;  // the span waiting to go up, empty while lo >= hi
  auto flush = [&] {
    if (lo >= hi) return;
    BindArrayBuffer(stream.buffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(lo), static_cast<GLsizeiptr>(hi - lo),
                    copy.data() + lo);
    stats_.instanceBytes += static_cast<long long>(hi - lo);
    lo = ~std::size_t{0};
    hi = 0;
  };
  auto add = [&](std::size_t from, std::size_t to) {
    if (from > hi + kJoinGap) flush();
    lo = std::min(lo, from);
    hi = std::max(hi, to);
  };
  for (const Batch& b : list.batches()) {
    KeyArrays& k = ArraysOf(b.key);
    if (!k.vao) k.vao = MeshArray(meshes_[builder_.keys().Get(b.key).mesh]);
    if (k.pointedAt != k.region) {
      BindVertexArray(k.vao);
      PointInstances(stream.buffer, k.region);
      k.pointedAt = k.region;
    }
    const std::size_t offset = k.region * sizeof(InstanceData), bytes = b.count * sizeof(InstanceData);
    const auto* in = reinterpret_cast<const std::uint8_t*>(list.Instances(b).data());
    if (copy.size() < offset + bytes) {  // past what the store is known to hold: all of it goes up
      const std::size_t known = copy.size();
      copy.resize(offset + bytes);
      std::memcpy(copy.data() + offset, in, bytes);
      add(std::min(known, offset), offset + bytes);
      continue;
    }
    const auto [from, to] = Changed(in, copy.data() + offset, bytes);
    if (from == to) continue;
    std::memcpy(copy.data() + offset + from, in + from, to - from);
    add(offset + from, offset + to);
  }
  flush();
}

void Renderer::UseProgram(unsigned id) {
  if (gl_.program == static_cast<int>(id)) return;
  gl_.program = static_cast<int>(id);
  glUseProgram(id);
}

void Renderer::BindVertexArray(unsigned vao) {
  if (gl_.vao == static_cast<int>(vao)) return;
  gl_.vao = static_cast<int>(vao);
  glBindVertexArray(vao);
}

void Renderer::BindArrayBuffer(unsigned buffer) {
  if (gl_.arrayBuffer == static_cast<int>(buffer)) return;
  gl_.arrayBuffer = static_cast<int>(buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

namespace {
void Switch(int& known, GLenum cap, bool on) {
  if (known == static_cast<int>(on)) return;
  known = on;
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}
}  // namespace

void Renderer::SetCull(bool on) { Switch(gl_.cull, GL_CULL_FACE, on); }
void Renderer::SetBlend(bool on) { Switch(gl_.blend, GL_BLEND, on); }
void Renderer::SetDepthTest(bool on) { Switch(gl_.depthTest, GL_DEPTH_TEST, on); }

void Renderer::SetFrontFace(bool mirrored) {
  if (gl_.frontFace == static_cast<int>(mirrored)) return;
  gl_.frontFace = mirrored;
  glFrontFace(mirrored ? GL_CCW : GL_CW);
}

void Renderer::SetDepthMask(bool on) {
  if (gl_.depthMask == static_cast<int>(on)) return;
  gl_.depthMask = on;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void Renderer::SetColorMask(bool rgb, bool alpha) {
  const int mask = (rgb ? 1 : 0) | (alpha ? 2 : 0);
  if (gl_.colorMask == mask) return;
  gl_.colorMask = mask;
  const GLboolean c = rgb ? GL_TRUE : GL_FALSE;
  glColorMask(c, c, c, alpha ? GL_TRUE : GL_FALSE);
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
  BindVertexArray(quadVao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  quadIndexCapacity_ = capacity;
}

void Renderer::PointInstances(unsigned buffer, std::size_t first) {
  BindArrayBuffer(buffer);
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

void Renderer::SetFrameUniforms(MeshProgram& p) {
  const FrameData& f = frame_;
  UniformCache& c = p.uniforms;
  UseProgram(p.id);
  p.framed = frames_;
  Uniform(c, p.viewProjection, f.camera.viewProjection);
  Uniform(c, p.camera, f.camera.position);
  Uniform(c, p.toLight, f.lighting.toLight);
  Uniform(c, p.lightColor, f.lighting.light);
  Uniform(c, p.zenith, f.sky.zenith);
  Uniform(c, p.horizon, f.sky.horizon);
  Uniform(c, p.ground, f.lighting.ground);
  Uniform(c, p.skyLight, Lerp(Color::White(), f.sky.zenith, 0.3f));
  Uniform(c, p.fogDensity, f.sky.fogDensity);
  UniformInt(c, p.texture, 0);
}

bool Renderer::UseCopies(GpuMesh& mesh, std::size_t count) {
  if (count < 2 || !copies()) return false;
  if (mesh.copies == 0 && !mesh.indexData.empty() && copiesMadeAt_ != frames_) {
    MakeCopies(mesh);
    copiesMadeAt_ = frames_;  // one mesh a frame: the others go instanced until their turn
  }
  return mesh.copies >= 2 && count <= kMostCopyDraws * static_cast<std::size_t>(mesh.copies);
}

// The vertices repeated on the GPU, in doubling spans of the buffer; the indices of each repeat
// point at its own vertices, which is how the shader tells the repeats apart (gl_VertexID).
void Renderer::MakeCopies(GpuMesh& m) {
  const auto n = static_cast<std::size_t>(m.vertexCount);
  const std::size_t copies = std::min(kMostCopies, kCopyVertices / n);
  std::vector<std::uint16_t> indices;
  indices.reserve(m.indexData.size() * copies);
  for (std::size_t c = 0; c < copies; ++c) {
    for (std::uint16_t i : m.indexData) indices.push_back(static_cast<std::uint16_t>(c * n + i));
  }
  const auto bytes = static_cast<GLsizeiptr>(n * sizeof(GpuVertex));
  glGenBuffers(1, &m.copyVertices);
  glBindBuffer(GL_COPY_WRITE_BUFFER, m.copyVertices);
  glBufferData(GL_COPY_WRITE_BUFFER, bytes * static_cast<GLsizeiptr>(copies), nullptr, GL_STATIC_DRAW);
  glBindBuffer(GL_COPY_READ_BUFFER, m.vertices);
  glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, bytes);
  glBindBuffer(GL_COPY_READ_BUFFER, m.copyVertices);
  for (std::size_t done = 1; done < copies;) {
    const std::size_t more = std::min(done, copies - done);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, bytes * static_cast<GLsizeiptr>(done),
                        bytes * static_cast<GLsizeiptr>(more));
    done += more;
  }
  glGenBuffers(1, &m.copyIndices);
  m.copyVao = VertexArray(m.copyVertices, m.copyIndices);  // the indices belong to it from here
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
               indices.data(), GL_STATIC_DRAW);
  m.copies = static_cast<int>(copies);
  m.indexData = {};
}

int Renderer::DrawInstances(const GpuMesh& mesh, MeshProgram& program, bool copies, unsigned vao,
                            unsigned buffer, std::size_t first, std::size_t count) {
  if (!copies) {
    UniformInt(program.uniforms, program.copyVertices, 0);
    BindVertexArray(vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(count));
    return 1;
  }
  BindVertexArray(mesh.copyVao);
  UniformInt(program.uniforms, program.copyVertices, mesh.vertexCount);
  const auto alignment = static_cast<std::size_t>(blockAlignment_);
  int draws = 0;
  while (count > 0) {
    // The block starts where GL allows, at or before the first instance of the draw.
    const std::size_t start = first * sizeof(InstanceData), at = start / alignment * alignment;
    const std::size_t skipped = (start - at) / 4;
    const std::size_t n = std::min(
        {count, static_cast<std::size_t>(mesh.copies), (kCopyVectors * 4 - skipped) / kInstanceWords});
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, buffer, static_cast<GLintptr>(at), kCopyBlockBytes);
    UniformInt(program.uniforms, program.firstWord, static_cast<int>(skipped));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n) * mesh.indexCount, GL_UNSIGNED_SHORT, nullptr);
    first += n;
    count -= n;
    ++draws;
  }
  return draws;
}

void Renderer::DrawInstanced(const Batch& b, bool copies, unsigned vao, unsigned buffer, std::size_t first,
                             BatchState& state) {
  const KeyTable& keys = builder_.keys();
  const BatchKey& key = keys.Get(b.key);
  const GpuMesh& mesh = meshes_[key.mesh];
  const bool unlit = key.program == kProgramUnlit;
  MeshProgram& program = key.texture ? (unlit ? unlitTextured_ : litTextured_) : (unlit ? unlit_ : lit_);
  if (&program != state.program) {
    // A program takes the frame's camera, light and sky when the frame first draws with it: most
    // frames use only some of the four.
    if (program.framed != frames_) {
      SetFrameUniforms(program);
    } else {
      UseProgram(program.id);
    }
    state.program = &program;
    state.texture = -1;
  }
  if (key.texture != state.texture) {
    if (key.texture != state.bound) glBindTexture(GL_TEXTURE_2D, textures_[key.texture]);
    state.bound = key.texture;
    // The sprite quad keeps its own 0..1 coordinates; everything else repeats by world size.
    const bool sprite = builder_.meshes()[key.mesh].name == kSpriteMesh;
    Uniform(program.uniforms, program.texScale, key.texture && !sprite ? textureScales_[key.texture] : 0.0f);
    state.texture = key.texture;
  }
  SetCull(mesh.cull);
  SetFrontFace(key.flags & kMirrored);
  stats_.drawCalls += DrawInstances(mesh, program, copies, vao, buffer, first, b.count);
  if (copies) stats_.copied += static_cast<int>(b.count);
  stats_.triangles += static_cast<long long>(mesh.indexCount / 3) * b.count;
  stats_.instances += static_cast<int>(b.count);
}

void Renderer::DrawBatches(const std::vector<std::uint32_t>& order, int layer, BatchState* carried) {
  BatchState fresh;
  BatchState& state = carried ? *carried : fresh;
  const KeyTable& keys = builder_.keys();
  for (std::uint32_t index : order) {
    const Batch& b = frame_.batches.batches()[index];
    GpuMesh& mesh = meshes_[keys.Get(b.key).mesh];
    if (layer >= 0 && mesh.layer != layer) continue;
    const KeyArrays& k = ArraysOf(b.key);
    DrawInstanced(b, UseCopies(mesh, b.count), k.vao, instanceStream_.buffer, k.region, state);
  }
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
    BindArrayBuffer(gpu.buffer);
    if (!Holds(gpu.capacity, size * sizeof(InstanceData))) {  // a bigger store, filled afresh
      gpu.capacity = CapacityFor(size * sizeof(InstanceData), 16384);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.capacity), nullptr, GL_DYNAMIC_DRAW);
      from = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from * sizeof(InstanceData)),
                    static_cast<GLsizeiptr>((size - from) * sizeof(InstanceData)), b.instances.data() + from);
    stats_.instanceBytes += static_cast<long long>((size - from) * sizeof(InstanceData));
  }
  builder_.StillUploaded();
}

void Renderer::DrawStill(BatchState& state) {
  for (const Batch& b : frame_.still) {
    KeyArrays& k = ArraysOf(b.key);
    GpuMesh& mesh = meshes_[builder_.keys().Get(b.key).mesh];
    // A run drawn in copies reads its instances where it starts: only an instanced one needs its
    // attributes pointed there.
    const bool copies = UseCopies(mesh, b.count);
    if (!copies) {
      if (!k.stillVao) k.stillVao = MeshArray(mesh);
      if (k.stillFirst != b.first) {  // a run of its own: the instance attributes start there
        BindVertexArray(k.stillVao);
        PointInstances(stillBuffers_[b.key].buffer, b.first);
        k.stillFirst = b.first;
      }
    }
    DrawInstanced(b, copies, k.stillVao, stillBuffers_[b.key].buffer, b.first, state);
  }
}

// After the solid meshes, at the far plane: only what they left uncovered runs the sky's shading.
void Renderer::DrawSky() {
  const FrameData& f = frame_;
  UniformCache& c = sky_.uniforms;
  UseProgram(sky_.id);
  Uniform(c, sky_.right, f.camera.right);
  Uniform(c, sky_.up, f.camera.up);
  Uniform(c, sky_.forward, f.camera.forward);
  const float tan[2] = {f.camera.tanHalfFov * f.camera.aspect, f.camera.tanHalfFov};
  if (c.Changed(sky_.tan, tan, 2)) glUniform2fv(sky_.tan, 1, tan);
  Uniform(c, sky_.zenith, f.sky.zenith);
  Uniform(c, sky_.horizon, f.sky.horizon);
  Uniform(c, sky_.toLight, f.lighting.toLight);
  Uniform(c, sky_.lightColor, f.lighting.light);
  SetCull(false);
  SetDepthMask(false);
  BindVertexArray(screenVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  stats_.triangles += 1;
}

void Renderer::DrawShadows() {
  const auto& shadows = frame_.shadows;
  if (shadows.empty()) return;
  Upload(shadowStream_, shadows.data(), shadows.size() * sizeof(InstanceData));
  const bool mask = alphaBits_ > 0;

  GpuMesh& quad = meshes_[static_cast<std::size_t>(builder_.MeshIndex(mesh::kQuad))];
  SetFrameUniforms(shadow_);
  Uniform(shadow_.uniforms, shadow_.texScale, 0.0f);
  SetBlend(true);
  SetDepthMask(false);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -2);
  SetCull(false);
  if (mask) {
    // Into alpha, keeping the strongest shadow at each pixel.
    SetColorMask(false, true);
    glBlendEquation(GL_MAX);
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  stats_.drawCalls += DrawInstances(quad, shadow_, UseCopies(quad, shadows.size()), shadowVao_,
                                    shadowStream_.buffer, 0, shadows.size());
  stats_.triangles += static_cast<long long>(quad.indexCount / 3) * static_cast<long long>(shadows.size());
  glDisable(GL_POLYGON_OFFSET_FILL);

  if (mask) {
    glBlendEquation(GL_FUNC_ADD);
    // The scene takes the tint where the mask says, in one pass over the screen.
    SetColorMask(true, false);
    SetDepthTest(false);
    glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    UseProgram(resolve_);
    glUniform3f(resolveTint_, kShadowTint.r, kShadowTint.g, kShadowTint.b);
    BindVertexArray(screenVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
    SetDepthTest(true);
  }
}

void Renderer::DrawParticles() {
  const auto& p = frame_.particles;
  if (p.empty()) return;
  Upload(particleStream_, p.data(), p.size() * sizeof(ParticleInstance));
  const FrameData& f = frame_;
  UniformCache& c = particles_.uniforms;
  UseProgram(particles_.id);
  Uniform(c, particles_.viewProjection, f.camera.viewProjection);
  Uniform(c, particles_.right, f.camera.right);
  Uniform(c, particles_.up, f.camera.up);
  Uniform(c, particles_.camera, f.camera.position);
  Uniform(c, particles_.horizon, f.sky.horizon);
  Uniform(c, particles_.fogDensity, f.sky.fogDensity);
  BindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(p.size()));
  ++stats_.drawCalls;
  stats_.triangles += 2 * static_cast<long long>(p.size());
}

void Renderer::DrawQuads(const QuadList& quads, std::size_t firstQuad, const Mat4& matrix) {
  const std::size_t count = quads.quadCount();
  if (count == 0) return;
  UseProgram(quads_.id);
  Uniform(quads_.uniforms, quads_.matrix, matrix);
  BindVertexArray(quadVao_);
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
  const bool own = ready_ && width > 0 && height > 0 && FollowTarget(width, height);
  BindFramebuffer(own ? target_.framebuffer : framebuffer_);
  if (own) {
    SetViewport(target_.width, target_.height);
  } else {
    SetViewport(width, height);
  }
  ClearWorld();
  return ready_ && width > 0 && height > 0;
}

void Renderer::ClearWorld() {
  SetColorMask(true, true);
  const Color clear = frame_.sky.horizon;
  glClearColor(clear.r, clear.g, clear.b, 0);  // alpha 0: the shadow mask starts empty
  SetDepthMask(true);
  // The stencil too, unused: a packed depth cleared whole need not be loaded by a tiled GPU.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SetColorMask(true, false);
  SetBlend(false);
}

void Renderer::DrawWorld() {
  DrawSolid();
  if (frame_.sky.gradient) DrawSky();
  DrawShadows();
  DrawBlended();
}

// The solid batches, the ground last, then the settled ones (their instances are up already).
void Renderer::DrawSolid() {
  SetDepthTest(true);
  BatchState state;  // one texture binding carries over from batch to batch
  for (int layer = 0; layer < 3; ++layer) DrawBatches(frame_.solid, layer, &state);
  DrawStill(state);
}

// Blended meshes, farthest first; they test depth but leave it be. Then the particles.
void Renderer::DrawBlended() {
  SetBlend(true);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetDepthMask(false);
  DrawBatches(frame_.blended);
  SetCull(false);
  DrawParticles();
}

// One upload for every quad of the frame: world labels, the screen layer, the overlay.
bool Renderer::UploadQuads() {
  quadScratch_.vertices.clear();
  const auto& world3d = frame_.worldText.vertices;
  const auto& screen = frame_.screen.vertices;
  quadScratch_.vertices.insert(quadScratch_.vertices.end(), world3d.begin(), world3d.end());
  quadScratch_.vertices.insert(quadScratch_.vertices.end(), screen.begin(), screen.end());
  quadScratch_.vertices.insert(quadScratch_.vertices.end(), overlayQuads_.vertices.begin(),
                               overlayQuads_.vertices.end());
  if (quadScratch_.vertices.empty()) return false;
  EnsureQuadIndices(quadScratch_.quadCount());
  Upload(quadStream_, quadScratch_.vertices.data(), quadScratch_.vertices.size() * sizeof(QuadVertex));
  return true;
}

void Renderer::DrawWorldText() {
  UseProgram(quads_.id);
  UniformInt(quads_.uniforms, quads_.atlas, 0);
  const float outline[4] = {kOutline.r, kOutline.g, kOutline.b, kOutline.a};
  if (quads_.uniforms.Changed(quads_.outline, outline, 4)) glUniform4fv(quads_.outline, 1, outline);
  glBindTexture(GL_TEXTURE_2D, atlas_ ? atlas_ : textures_[0]);
  // World labels sit on their gates' faces: pulled toward the camera so they win the depth test.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -8);
  DrawQuads(frame_.worldText, 0, frame_.camera.viewProjection);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// The world's samples averaged into the framebuffer, or its smaller picture stretched over it with
// linear filtering; the framebuffer stays bound for the screen layer, at the frame's size, and for
// whoever reads the picture. The target's contents are not needed again (a tiled GPU then need
// not write them out).
void Renderer::ResolveFrame(int width, int height) {
  if (gl_.framebuffer != static_cast<int>(target_.framebuffer) || !target_.framebuffer) return;
  // Asked once per target (each ask waits for the GPU), a few frames in: on the first, the wait
  // would take in the GPU's first-use work (compiling what it draws with) and hold the start-up
  // frame. A browser may refuse to resolve into its canvas. Errors from before are taken first,
  // so they are not blamed on the resolve.
  const bool check = ++target_.resolves == kResolveAskedAt;
  for (int i = 0; check && i < 8 && glGetError() != GL_NO_ERROR; ++i) continue;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  glBlitFramebuffer(0, 0, target_.width, target_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    target_.samples > 0 ? GL_NEAREST : GL_LINEAR);
  const GLenum spent[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
  glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, spent);
  gl_.framebuffer = -1;  // read and draw differ: known again once bound together
  BindFramebuffer(framebuffer_);
  SetViewport(width, height);
  if (check && glGetError() != GL_NO_ERROR)
    GiveUpTarget("GL refused to draw the world's target over the frame");
}

// After DrawWorldText, which set the program up; the resolve between them touched none of it.
void Renderer::DrawScreen(int width, int height) {
  UseProgram(quads_.id);
  SetDepthTest(false);
  const Mat4 ortho = Mat4::Ortho(static_cast<float>(width), static_cast<float>(height));
  DrawQuads(frame_.screen, frame_.worldText.quadCount(), ortho);
  DrawQuads(overlayQuads_, frame_.worldText.quadCount() + frame_.screen.quadCount(), ortho);
}

// Leaves an opaque picture for the window system and the screenshot; a framebuffer without
// alpha (the page's canvas) is opaque already. The next frame's clear sets what it needs.
void Renderer::FinishFrame() {
  if (alphaBits_ > 0) {
    SetColorMask(false, true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

// The frame's world again, into an 8 x 8 target without samples; the framebuffer stays bound
// after it.
void Renderer::DrawWarmUp(bool quads) {
  warmSingleSample_ = false;
  constexpr int kSide = 8;
  const WorldTarget warm = MakeTarget(0, kSide, kSide);
  SetViewport(kSide, kSide);
  ClearWorld();
  DrawWorld();
  if (quads) DrawWorldText();
  DeleteTarget(warm);
}

void Renderer::Draw(const World& world, int width, int height, float blend) {
  stats_ = {};
  ++frames_;
  const auto start = Clock::now();
  const FontAtlas* font = font_ ? &*font_ : nullptr;
  builder_.SetWorldScale(scale_);
  builder_.Build(world, width, height, font, frame_, blend);
  BuildOverlay(font, height);
  stats_.buildMs = MsSince(start);

  const auto submit = Clock::now();
  if (!ClearFrame(width, height)) return;
  // The frame's instances go to their places in one store, in one upload, and the settled runs'
  // new ones to theirs: once a frame, for every drawing of the world in it.
  UploadInstances();
  UploadStill();
  DrawWorld();
  const bool quads = UploadQuads();
  if (quads) DrawWorldText();
  ResolveFrame(width, height);
  if (quads) DrawScreen(width, height);
  FinishFrame();
  if (warmSingleSample_) DrawWarmUp(quads);
  stats_.batches = static_cast<int>(frame_.batches.batches().size());
  stats_.submitMs = MsSince(submit);
}

}  // namespace facet::gfx

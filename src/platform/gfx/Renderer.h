// The OpenGL ES 3.0 / WebGL2 renderer of the world: the render model (meshes, sprites, world
// labels, particles, the sky) through the main camera, then the screen layer on top.
//
// A frame: FrameBuilder gathers everything on the CPU; then one upload per buffer and, in
// order, the sky, the solid batches, the blob shadows, the blended batches back to front, the
// particles, the world labels and the screen layer. Draw calls follow the number of distinct
// mesh + program + texture keys in view (a few for a key of many instances), never the number of
// objects.
//
// A batch of one instance is an instanced draw. A batch of more of a small mesh goes in copies:
// plain draws of the mesh repeated (up to 128 times, in up to 16,384 vertices), each repeat's
// instance read by the vertex shader from the instance store bound as a uniform block. A GPU that
// rasterises in software draws each instance of an instanced draw as a draw of its own, with that
// cost each time; copies cost it one draw for each repeat's worth (a hardware GPU draws either
// about as fast). A batch too big for a few such draws is drawn instanced after all, in one draw.
//
// Every pass draws only what the GPU must: the sky goes after the solid meshes, at the far
// plane, so it fills only what they leave uncovered, and the ground after what stands on it: the
// road, then flat quads (the sea spans the whole view, under the road), so the depth test spares
// their shading under what is nearer. Swapping the order of opaque draws leaves every pixel as it was.
//
// The renderer is the only one to touch GL's state: it remembers what it last set (the program,
// the vertex array, switches, the instance pointers of each mesh, every uniform's value) and
// calls GL only for what differs. Streams keep a copy of what they hold and upload only the
// bytes that changed.
//
// Blob shadows go into the framebuffer's alpha channel with a max blend, then darken the scene
// in one full-screen pass: overlapping shadows (a drum full of diamonds) never stack into
// black. Without alpha bits in the framebuffer they are blended directly instead.
//
// Antialiasing can be the renderer's own (SetSamples): the world then goes into a multisampled
// target of the frame's size, with alpha exactly when the framebuffer has it (so shadows look the
// same either way), and is resolved into the framebuffer before the screen layer. The world can
// also be drawn smaller than the frame (SetScale), into a target of one sample, and stretched over
// the framebuffer with linear filtering: a GPU that cannot fill every pixel fills fewer. Either way
// the screen layer smooths its own edges in its shader, so it is drawn after the resolve, once a
// pixel of the frame, and stays as sharp with samples or without, at any scale of the world. A
// frame always ends with the framebuffer bound that was bound at Init (the window's, the page's
// canvas, an offscreen one): screenshots read it.
//
// Needs a current GL ES 3 context from StartPrograms() or Init() to destruction. Without a font,
// no text is drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/FrameBuilder.h"
#include "platform/gfx/GlProgram.h"

namespace facet {
class World;
}

namespace facet::gfx {

struct RenderStats {
  int drawCalls = 0;
  long long triangles = 0;
  int instances = 0;  // mesh and sprite instances drawn
  int copied = 0;     // of those, drawn in copies of their mesh (Renderer::SetCopies)
  int batches = 0;
  long long instanceBytes =
      0;                // mesh instance data uploaded: what changed (settled ones once, as they settle)
  double buildMs = 0;   // CPU: gathering the frame
  double submitMs = 0;  // CPU: uploads and GL calls (the GPU may still be working)
};

// The frame-time overlay's lines: real milliseconds per frame (average and recent worst), the
// draw calls and triangles, and the CPU times of the last frame.
std::string StatsText(const RenderStats& stats, double frameMs, double worstMs, int width, int height);

// The values a program's uniforms were last given, by location.
class UniformCache {
 public:
  // True, and kept as the value, when `n` (at most 16) floats differ from what `location` last
  // had (always true past the first kLocations); false for a location the program lacks (-1).
  bool Changed(int location, const float* values, int n);

 private:
  static constexpr int kLocations = 16;
  std::array<std::array<float, 16>, kLocations> values_{};
  std::uint32_t known_ = 0;  // a bit per location
};

class Renderer {
 public:
  Renderer();
  explicit Renderer(std::vector<CatalogueMesh> catalogue);  // built once, for the builder and Init
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // Hands the programs' sources to GL, which compiles them in its own time until Init asks how
  // it went: work done in between (building the first scene) overlaps a browser's compiling in
  // its GPU process. Optional; Init starts them when this was not called.
  void StartPrograms();
  // Compiles the programs and uploads the meshes and textures; false, with the reason logged,
  // when GL refuses.
  bool Init();
  // Uploads a font atlas for every label; an empty one (a missing font) draws no text.
  void SetFont(std::optional<FontAtlas> font);
  bool hasFont() const { return font_.has_value(); }

  // Draws the world into the framebuffer bound at Init, width x height pixels; `blend` is how far
  // real time has gone toward the next fixed step (see FrameBuilder::Build).
  void Draw(const World& world, int width, int height, float blend = 1);

  // Multisampling of the world from the next frame on: `samples` over 1 draws it into the
  // renderer's own target with that many samples (at most what GL allows for the format), 0 or 1
  // straight into the framebuffer, which keeps whatever antialiasing it has of its own. Set
  // before Init, it applies from Init. A target GL refuses is logged and given up for good.
  void SetSamples(int samples);
  // The samples frames are drawn with now: 0 for none of the renderer's own (and none while the
  // world is drawn smaller: a multisampled picture is not stretched in one step).
  int samples() const { return samples_; }
  // The world drawn at `scale` of each side of the frame (clamped to [kLeastScale, 1]) from the next
  // frame on, then stretched over it; 1 draws it at the frame's size. The screen layer is always
  // drawn at the frame's size. Set before Init, it applies from Init. A target GL refuses is logged
  // and the world goes on at the frame's size for good.
  void SetScale(float scale);
  // The scale the world is drawn at now.
  float scale() const { return scale_; }
  // The next frame's world is drawn once more, into a few pixels without samples of the renderer's
  // own. A GPU that compiles its work for each kind of target (a software one) then has the
  // framebuffer's kind ready before the detail gives the samples up, and the first frame without
  // them does not wait for it.
  void WarmSingleSample() { warmSingleSample_ = true; }
  static constexpr float kLeastScale = 0.25f;

  // Whether batches of many instances of a small mesh go in plain draws of the mesh repeated, with
  // the instances read from a uniform block, instead of instanced draws (the same pixels either
  // way). On by default: a software GPU pays for every instance of an instanced draw as for a
  // draw of its own. Off, or where GL aligns uniform blocks coarser than 256 bytes, every batch is
  // drawn instanced.
  void SetCopies(bool on) { wantCopies_ = on; }
  bool copies() const { return wantCopies_ && canCopy_; }
  // Developer text drawn over everything at the top left (the frame-time overlay); empty for none.
  void SetOverlay(std::string text) { overlay_ = std::move(text); }

  // What the last Draw did.
  const RenderStats& stats() const { return stats_; }
  const FrameData& frame() const { return frame_; }
  const FrameBuilder& builder() const { return builder_; }

 private:
  struct GpuMesh {
    unsigned vertices = 0, indices = 0;
    int indexCount = 0;
    bool cull = true;
    int layer = 0;  // solid meshes draw by layer: 0 what stands, 1 the road, 2 flat quads
    int vertexCount = 0;
    // The mesh repeated `copies` times in a vertex array of its own, made when a batch of it first
    // has two instances or more: that many instances go in one plain draw (DrawInstances). A mesh
    // too big to repeat twice has none; until they are made, it keeps its indices for them.
    int copies = 0;
    unsigned copyVertices = 0, copyIndices = 0, copyVao = 0;
    std::vector<std::uint16_t> indexData;
  };
  struct MeshProgram {
    UniformCache uniforms;
    unsigned id = 0;
    int viewProjection = -1, texScale = -1, camera = -1, toLight = -1, lightColor = -1, zenith = -1,
        horizon = -1, skyLight = -1, ground = -1, fogDensity = -1, texture = -1;
    int copyVertices = -1, firstWord = -1;  // for copies: uCopyVertices (0: instanced), uFirstWord
    int framed = -1;                        // the frame its camera, light and sky were last set for
  };
  struct SkyProgram {
    UniformCache uniforms;
    unsigned id = 0;
    int right = -1, up = -1, forward = -1, tan = -1, zenith = -1, horizon = -1, toLight = -1, lightColor = -1;
  };
  struct ParticleProgram {
    UniformCache uniforms;
    unsigned id = 0;
    int viewProjection = -1, right = -1, up = -1, camera = -1, horizon = -1, fogDensity = -1;
  };
  struct QuadProgram {
    UniformCache uniforms;
    unsigned id = 0;
    int matrix = -1, atlas = -1, outline = -1;
  };
  struct Stream {  // a per-frame buffer that grows; each frame writes only what changed
    unsigned buffer = 0;
    std::size_t capacity = 0;
    std::vector<std::uint8_t> copy;  // what the store holds, as far as it is known
  };
  // A batch key's own vertex arrays, its mesh's vertices with its instances: the frame's from
  // the key's region of the frame's instance stream (pointed again only when the regions are laid
  // out afresh), the settled ones from the run drawn last.
  struct KeyArrays {
    unsigned vao = 0, stillVao = 0;
    std::size_t stillFirst = ~std::size_t{0};
    std::size_t region = 0, room = 0;         // in instances: where its region starts, how many it holds
    std::size_t pointedAt = ~std::size_t{0};  // the region start the vertex array reads from
  };
  // GL's state as the renderer last set it; -1: not known (set on first use).
  struct GlState {
    int program = -1, vao = -1, arrayBuffer = -1, cull = -1, frontFace = -1, blend = -1, depthTest = -1,
        depthMask = -1, colorMask = -1, width = -1, height = -1, framebuffer = -1;
  };
  // The world's own target: colour and depth renderbuffers, multisampled at the frame's size or
  // of one sample at the world's scale of it.
  struct WorldTarget {
    unsigned framebuffer = 0, color = 0, depth = 0;
    int samples = 0, width = 0, height = 0;  // its own size
    float scale = 1;
    int resolves = 0;  // into the framebuffer; one of them asks whether GL took it
  };

  // The steps of a frame, in the order Draw takes them.
  void BuildOverlay(const FontAtlas* font, int height);
  bool ClearFrame(int width, int height);  // false: nothing more to draw (not ready, no pixels)
  void ClearWorld();                       // of the framebuffer bound, at the viewport set
  void DrawWorld();                        // solid, sky, shadows, blended: all but the labels
  void DrawSolid();
  void DrawBlended();
  bool UploadQuads();  // false: no quads this frame
  void DrawWorldText();
  void ResolveFrame(int width, int height);  // the world's target over the framebuffer, if it has one
  void DrawScreen(int width, int height);
  void FinishFrame();
  void DrawWarmUp(bool quads);  // see WarmSingleSample

  // The samples and scale in force from what was asked for and what GL allows.
  void ChooseTarget();
  // A framebuffer of `width` x `height` in the formats of the one bound at Init, `samples` a pixel
  // (0: GL's plain storage), left bound; its names, size and samples filled in.
  WorldTarget MakeTarget(int samples, int width, int height);
  void DeleteTarget(const WorldTarget& target);
  // The world's target for a frame of this size, made or remade as needed; false: drawing
  // straight into the framebuffer (no samples and no smaller scale asked for, or GL refused).
  bool FollowTarget(int width, int height);
  void FreeTarget();
  void GiveUpTarget(const char* why);  // what the target was for: samples or scale
  void BindFramebuffer(unsigned framebuffer);
  void SetViewport(int width, int height);

  bool BuildPrograms();
  void UploadMeshes();
  void UploadTextures();
  // Makes room for `bytes` in the stream (a bigger store starts unknown), then writes the part of
  // `data` that differs from what the store holds at `offset`; the bytes written.
  void Reserve(Stream& stream, std::size_t bytes);
  std::size_t Write(Stream& stream, std::size_t offset, const void* data, std::size_t bytes);
  void Upload(Stream& stream, const void* data, std::size_t bytes);  // Reserve, then Write at 0
  // Every batch of the frame into its key's region of one stream, with one upload of the span
  // that changed.
  void UploadInstances();
  // A vertex array of the mesh's vertices and indices with the instance attributes switched on,
  // left bound; PointInstances points those at `first` in `buffer`, for the bound array.
  unsigned MeshArray(const GpuMesh& mesh);
  // A vertex array of mesh vertices and their indices, and nothing else, left bound.
  unsigned VertexArray(unsigned vertices, unsigned indices);
  void PointInstances(unsigned buffer, std::size_t first);
  KeyArrays& ArraysOf(std::uint32_t key);
  void SetFrameUniforms(MeshProgram& p);
  // The state calls, made only when they change something.
  void UseProgram(unsigned id);
  void BindVertexArray(unsigned vao);
  void BindArrayBuffer(unsigned buffer);
  void SetCull(bool on);
  void SetBlend(bool on);
  void SetDepthTest(bool on);
  void SetFrontFace(bool mirrored);
  void SetDepthMask(bool on);
  void SetColorMask(bool rgb, bool alpha);
  struct BatchState {  // what the last instanced draw left set
    const MeshProgram* program = nullptr;
    int texture = -1;  // the program's texture uniforms were set for this one
    int bound = -1;    // the texture bound
  };
  // The batch's instances, `first` on in `buffer`: in copies (UseCopies said so), or instanced
  // through `vao`.
  void DrawInstanced(const Batch& b, bool copies, unsigned vao, unsigned buffer, std::size_t first,
                     BatchState& state);
  // `count` instances of `mesh` from `first` on in `buffer`, the program in use reading them: in
  // plain draws of its copies, or else in one instanced draw through `vao` (pointed there); the
  // draws made.
  int DrawInstances(const GpuMesh& mesh, MeshProgram& program, bool copies, unsigned vao, unsigned buffer,
                    std::size_t first, std::size_t count);
  // Whether `count` instances of the mesh go in copies; makes its copies on first need.
  bool UseCopies(GpuMesh& mesh, std::size_t count);
  void MakeCopies(GpuMesh& mesh);
  // The batches of `order` from the frame's stream; with `layer` given, only those whose mesh is
  // of that layer.
  // `state` carries what the draws before it left set (null: nothing known).
  void DrawBatches(const std::vector<std::uint32_t>& order, int layer = -1, BatchState* state = nullptr);
  // Settled instances: new ones uploaded once into a buffer per key, the runs in view drawn.
  void UploadStill();
  void DrawStill(BatchState& state);
  void DrawSky();
  void DrawShadows();
  void DrawParticles();
  void DrawQuads(const QuadList& quads, std::size_t firstQuad, const Mat4& matrix);
  void EnsureQuadIndices(std::size_t quads);

  GlState gl_;
  FrameBuilder builder_;
  std::vector<CatalogueMesh> catalogue_;  // the meshes until Init uploads them
  std::vector<PendingProgram> pending_;   // from StartPrograms until Init finishes them
  FrameData frame_;
  RenderStats stats_;
  std::optional<FontAtlas> font_;
  std::string overlay_;
  QuadList overlayQuads_;
  bool ready_ = false;
  bool warmSingleSample_ = false;
  int alphaBits_ = 0;         // of the framebuffer drawn into (the window's, the page's canvas)
  unsigned framebuffer_ = 0;  // the one bound at Init, where every frame ends up
  int maxSamples_ = 0;        // GL's limit for the target's colour format; 0: none to be had
  int wantedSamples_ = 0, samples_ = 0;
  int frames_ = 0;  // frames drawn, for what is set once a frame
  float wantedScale_ = 1, scale_ = 1;
  bool canScale_ = true;  // false once GL refused the smaller target
  WorldTarget target_;

  std::vector<GpuMesh> meshes_;
  std::vector<unsigned> textures_;  // by texture index; [0] is a white texel
  std::vector<float> textureScales_;
  unsigned atlas_ = 0;
  MeshProgram lit_, unlit_, litTextured_, unlitTextured_, shadow_;
  bool wantCopies_ = true, canCopy_ = false;
  int copiesMadeAt_ = -1;     // the frame that last made a mesh's copies
  unsigned copyBlock_ = 0;    // bound for the block of words before any copies are drawn
  int blockAlignment_ = 256;  // GL's least step between uniform block offsets in a buffer
  SkyProgram sky_;
  ParticleProgram particles_;
  QuadProgram quads_;
  unsigned resolve_ = 0;
  int resolveTint_ = -1;
  unsigned screenTriangle_ = 0, screenVao_ = 0;
  unsigned particleCorners_ = 0, particleVao_ = 0;
  unsigned quadVao_ = 0, quadIndexBuffer_ = 0;
  std::size_t quadIndexCapacity_ = 0;
  unsigned shadowVao_ = 0;
  Stream shadowStream_, particleStream_, quadStream_;
  std::vector<KeyArrays> keyArrays_;  // by batch key
  Stream instanceStream_;             // the frame's instances, each key's in its region
  QuadList quadScratch_;              // world text, screen and overlay in one upload
  std::vector<Stream> stillBuffers_;  // by key, each holding FrameBuilder::still()'s instances
};

}  // namespace facet::gfx

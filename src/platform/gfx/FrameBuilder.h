// Everything one frame draws, gathered from the world on the CPU with no GL in sight: the camera,
// the sky, the instanced batches, the blob shadows, the particles, the world labels and the
// screen layer. The GPU side only uploads and draws it; tests and benchmarks read it directly.
//
// One walk over the active objects culls against the view and writes each item straight into the
// buffers below. The buffers live in the builder and keep their capacity, so a steady scene
// allocates nothing per frame. The walk pays for what changed, not for what is there: it keeps,
// per object, which of its components draw (classified by type once, while its count of
// components holds: components are only ever added), its world pose, transform and mesh bounds
// (while its transform version holds: reading the pose leaves the object clean, and any later move
// of it or an ancestor moves the version on), and reads no pose at all for an object that draws
// nothing. Enabled flags, materials and anything drawn between steps are read afresh each frame.
// Text, on the screen and in the world, keeps its quads until its text, font, size, colour or
// place change (TextCache).
//
// World labels: nearest first, a label that would cover part of a nearer one, or lie under the
// screen layer's opaque parts, is left out until the two draw apart on the screen (a row of
// numbers seen end on shows only its front one; a far gate's number waits below the heads-up
// display), and labels too small on the screen to read fade out.
//
// Settled roots (GameObject::Settle) that are nothing but opaque meshes, casting and taking no
// shadow, are gathered once, as they settle, into an append-only instance list per batch key,
// in chunks that keep their bounds: a frame culls the chunks, never the instances, so a road of
// twenty thousand prints costs a frame what a road of a thousand does. One that leaves the
// settled state is blanked in its list (a zero transform draws nothing) and gathered with the
// rest again; a scene load starts the lists over. Other settled roots are walked as usual.
//
// Detail by size: a round mesh (sphere, cylinder, barrel, drum, hand) or a gem far enough away to
// be small on the screen is drawn in a coarser form, chosen per instance and frame by the pixels its
// bounding sphere spans; each form is drawn only while its outline stays within half a pixel of
// the full mesh's, so none is seen to change. A settled flat thing lying face up on the road (a
// print) is drawn without the faces under it, when every one of them, as flat as the thing lies,
// faces down more steeply than kSeenFromAbove below the horizontal: from a camera that looks
// down on it by at least that much (all of the road in the near half of the view) they never
// show, and from farther away only nearly edge on, a sliver under a thing a few pixels wide.
//
// Blob shadows: an object that casts shadows and stands up off the road gets a soft dark disc
// under it, on the top of the highest receiver below (the road: mesh "road" or "quad", or an
// object tagged "Ground"), fading and spreading as the object rises. Flat things (prints) cast
// none: their disc would hide under them anyway.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/gfx/Batching.h"
#include "platform/gfx/FontAtlas.h"
#include "platform/gfx/GfxMath.h"
#include "platform/gfx/MeshData.h"
#include "platform/gfx/Quads.h"
#include "platform/gfx/ScreenLayer.h"
#include "platform/gfx/TypeKinds.h"

namespace facet {
class World;
class GameObject;
class Component;
class MeshRenderer;
class Canvas;
class TextLabel;
struct Material;
}  // namespace facet

namespace facet::gfx {

// The programs a batch can use; material shader names map onto them.
enum Program : std::uint8_t { kProgramLit = 0, kProgramUnlit = 1 };

// Light and fog, fixed for the game's look; the sky's material can tint and thicken the fog.
struct Lighting {
  Vec3 toLight = Normalize(Vec3{-0.35f, 0.85f, -0.45f});  // from the surface toward the sun
  Color light{1.0f, 0.97f, 0.9f, 1};
  Color ground{0.62f, 0.6f, 0.64f, 1};  // what faces down sees
  float fogDensity = 0.006f;            // per world unit; fog = 1 - exp(-(d * density)^2)
};

// Sky material numbers (floats of Sky::material), read by the sky pass:
//   colour            the zenith
//   "_HorizonR/G/B"   the horizon and the fog (default: the zenith brightened toward white)
//   "_HueSpeed"       turns of the hue wheel per second, for a slowly cycling sky (default 0)
//   "_FogDensity"     see Lighting (default Lighting::fogDensity)
struct SkyLook {
  bool gradient = false;  // false: no Sky in the scene, a flat camera background
  Color zenith, horizon;
  float fogDensity = 0;
};

struct CameraLook {
  Mat4 view, projection, viewProjection;
  Vec3 position, right, up, forward;
  float tanHalfFov = 0.577f, aspect = 1;
  Color background;
};

struct ParticleInstance {
  float x, y, z, size;
  std::array<std::uint8_t, 4> color;
};
static_assert(sizeof(ParticleInstance) == 20);

struct FrameData {
  int width = 0, height = 0;
  double time = 0;
  CameraLook camera;
  SkyLook sky;
  Lighting lighting;
  Frustum frustum;
  BatchList batches;                   // solid and blended meshes and sprites
  std::vector<std::uint32_t> solid;    // indices into batches.batches, in key order
  std::vector<std::uint32_t> blended;  // the same, farthest first
  std::vector<InstanceData> shadows;   // quads on the receivers
  std::vector<ParticleInstance> particles;
  QuadList worldText;
  QuadList screen;
  // Runs of settled instances in view: key, first and count in FrameBuilder::still()[key].
  std::vector<Batch> still;
  int culled = 0;  // mesh renderers outside the view
};

// The instances of settled objects of one batch key, in the order they settled.
struct StillBatch {
  static constexpr std::uint32_t kChunk = 64;
  struct Chunk {
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
  };
  std::vector<InstanceData> instances;
  std::vector<Chunk> chunks;      // instance i lies in chunks[i / kChunk]
  std::uint32_t changedFrom = 0;  // the first instance changed since the renderer last uploaded
};

// What the builder knows of each mesh: the catalogue is fixed at start. A coarser form or the top
// faces of a mesh carry that mesh's bounds and look, with a name and triangles of their own.
struct MeshInfo {
  std::string name;
  Vec3 center, halfExtents;
  float radius = 0;
  float defaultGlossiness = 0.3f;
  bool receivesShadows = false;
  int triangles = 0;
  struct Form {
    int mesh;         // index in the catalogue
    float maxPixels;  // drawn while the bounding sphere is at most this many pixels in radius
  };
  std::vector<Form> forms;  // coarser forms, finest first
  int topFaces = -1;        // its top faces (fewer triangles), or -1
  std::vector<Vec3> under;  // the normals of the faces the top faces leave out
  int of = -1;              // for a form: the named mesh it is a form of
};

struct CatalogueMesh;

class FrameBuilder {
 public:
  FrameBuilder();
  // From a catalogue already built (BuildCatalogue): the renderer builds it once for both.
  explicit FrameBuilder(const std::vector<CatalogueMesh>& catalogue);

  // Gathers the world as seen by its main camera on a width x height framebuffer. `blend` in
  // [0, 1] is how far real time has gone from the last fixed step toward the next: objects the
  // last step moved are drawn that far along their move from the step before (1: where they are).
  void Build(const World& world, int width, int height, const FontAtlas* font, FrameData& frame,
             float blend = 1);
  // The world is drawn at `scale` of each side of the framebuffer (Renderer::SetScale): a mesh's
  // coarser forms are chosen for the pixels it is drawn with, not the framebuffer's.
  void SetWorldScale(float scale) { worldScale_ = scale; }

  const KeyTable& keys() const { return keys_; }
  const std::vector<MeshInfo>& meshes() const { return meshes_; }
  // Mesh index of a name, or -1.
  int MeshIndex(std::string_view name) const { return meshNames_.Find(name); }
  // Texture index (1-based: 0 is none) of a name, or 0.
  int TextureIndex(std::string_view name) const { return textureNames_.Find(name) + 1; }
  // Settled instances by key, and the renderer's word that it has uploaded all of them.
  const std::vector<StillBatch>& still() const { return still_; }
  void StillUploaded();

 private:
  enum class Kind : std::uint8_t { Other, Mesh, Deformable, Sprite, Text, Particles, Canvas, Sky, Camera };
  // Out of line: every walk and gather asks it, and one copy keeps the web download small.
  [[gnu::noinline]] Kind Classify(const Component& c);
  // Where an object is drawn this frame: its world transform, or one blended between steps.
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    bool blended = false;  // it or an ancestor is drawn between steps
  };
  Pose PoseOf(const GameObject& object, const Pose* parent) const;
  Pose WorldPoseOf(const GameObject& object) const;
  // What the walk keeps of each object it met, by object index: the world pose while the object's
  // transform version holds, and which of its components draw (or find the sky, the camera or a
  // canvas) while its component count holds. Enabled flags and the drawn look are read afresh.
  //
  // What a frame reads of an object out of view (the checks, its first mesh's index and bounds)
  // comes first, in one cache line; the pose and transform, read for what is drawn, after it.
  struct alignas(64) Seen {
    std::uint32_t generation = 0;
    std::uint32_t components = ~0u;
    std::uint32_t version = 0;
    bool posed = false;
    bool many = false;  // more components of a kind the walk knows than `at` holds: all are asked
    std::uint8_t drawn = 0;
    // For the resting pose: its transform, and each mesh renderer's mesh index and bounds.
    bool shaped = false;
    std::uint8_t bounded = 0;          // bit i: bounds[i] holds
    std::array<std::uint8_t, 4> at{};  // which components, of the kinds below
    std::array<Kind, 4> kind{};
    std::array<std::int16_t, 4> mesh{};
    struct Bounds {
      Vec3 center;
      float radius = 0;
    };
    std::array<Bounds, 4> bounds{};
    Pose pose;
    Affine shape;
  };
  Seen& SeenOf(const GameObject& object);
  const Pose& RestingPose(const GameObject& object, Seen& s);
  void Walk(const GameObject& object, FrameData& frame, const FontAtlas* font, const Pose* parent);
  void Draw(const Component& c, Kind kind, const GameObject& object, const Pose& pose, FrameData& frame,
            const FontAtlas* font, Seen* seen, std::uint32_t slot);
  void AddMesh(const MeshRenderer& r, bool deformable, const Pose& pose, FrameData& frame, Seen* seen,
               std::uint32_t slot);
  int MeshIndexOf(const MeshRenderer& r);
  // The instance of a mesh renderer drawn with transform m; returns its key.
  std::uint32_t Describe(const MeshRenderer& r, bool deformable, int meshIndex, const Affine& m,
                         InstanceData& in);
  void SyncStill(const World& world);
  // Adds a settled subtree's meshes to the scratch list; false when it is more than meshes.
  bool GatherStill(const GameObject& object);
  void AddStillRuns(FrameData& frame);
  void AddShadows(FrameData& frame);
  void PlaceLabels(FrameData& frame, const FontAtlas* font);
  void SetCamera(const World& world, FrameData& frame);
  void SetSky(FrameData& frame);
  std::uint8_t ProgramOf(const Material& m);

  std::vector<MeshInfo> meshes_;
  NameTable meshNames_;
  NameTable textureNames_;
  KeyTable keys_;
  int fallbackMesh_ = 0;
  int spriteMesh_ = 0;
  int quadMesh_ = 0;
  float blend_ = 1;
  float worldScale_ = 1;
  float stepDelta_ = 0;  // the last step's scaled length
  TypeKinds<Kind, 64> kinds_;
  std::vector<std::string> warned_;  // unknown names already logged
  std::vector<Seen> seen_;

  // Found during the walk.
  std::vector<const Canvas*> canvases_;
  ObjectId cameraObject_;  // the main camera, for the next frame
  bool taggedCameraFound_ = false;
  const Component* sky_ = nullptr;
  struct Caster {
    Vec3 center, half;
    float alpha;
  };
  std::vector<Caster> casters_;
  struct Receiver {
    float minX, maxX, minZ, maxZ, top;
  };
  std::vector<Receiver> receivers_;
  std::vector<float> reach_;
  struct PendingLabel {
    const TextLabel* label;
    Affine placement;
    float depth;       // along the view
    float lineHeight;  // one line's share of the screen's height
  };
  std::vector<PendingLabel> labels_;
  std::vector<std::array<float, 4>> labelRects_;  // pixels: x0, y0, x1, y1
  ScreenLayer screenLayer_;
  TextCache labelText_;  // the world labels' quads

  // Settled objects.
  std::vector<StillBatch> still_;  // by key
  struct StillItem {
    std::uint32_t key;
    InstanceData instance;
    Vec3 center;
    float radius;
  };
  std::vector<StillItem> stillScratch_;
  // Where each cached object's instances are: (key, index) pairs, by object id.
  std::unordered_map<std::uint64_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> stillOf_;
  std::vector<ObjectId> walkedStill_;  // settled, but walked every frame
  std::uint64_t stillEpoch_ = 0;
  std::size_t settledRead_ = 0, unsettledRead_ = 0;
};

// The renderer's own sprite mesh and the shadow quad are meshes like any other.
std::vector<std::string> CatalogueMeshNames();

// Every mesh the renderer holds, by mesh index: the named ones first, in CatalogueMeshNames'
// order, then the coarser forms and top faces of those that have them.
struct CatalogueMesh {
  std::string name;  // "barrel", or "barrel.1" for its first coarser form, "diamond.top"
  MeshData data;
  int of = -1;  // the named mesh it is a form of, or -1
  float maxPixels = 0;
  bool top = false;
  std::vector<Vec3> under;  // for its top faces: the normals of the faces they leave out
};
std::vector<CatalogueMesh> BuildCatalogue();

// The form of mesh `mesh` to draw when its bounding sphere is `pixels` in radius on the screen:
// the coarsest whose outline still holds at that size, else the mesh itself.
int MeshForm(const MeshInfo& info, int mesh, float pixels);

}  // namespace facet::gfx

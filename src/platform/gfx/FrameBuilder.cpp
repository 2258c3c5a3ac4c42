#include "platform/gfx/FrameBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/gfx/MeshNames.h"
#include "platform/gfx/Textures.h"
#include "platform/render/DeformableMesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"

namespace facet::gfx {
namespace {

constexpr float kFlatHalfHeight = 0.05f;  // things lower than twice this cast no shadow
constexpr float kMaxShadowHalf = 6;       // nor do things wider than twice this
constexpr float kShadowStrength = 0.5f;
constexpr float kShadowFadeHeight = 5;  // a caster this high above the ground casts nothing
// How far above a settled flat thing the camera is taken to look down on it from, in degrees
// (see FrameBuilder.h): the faces under it that face down more steeply than this never show.
constexpr float kSeenFromAbove = 15;
// A world label's line, as a share of the screen's height, below which it cannot be read (gone)
// and above which it reads well (whole); it fades in between.
constexpr float kLabelUnreadable = 0.014f;
constexpr float kLabelReadable = 0.02f;

std::uint8_t Byte01(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

float MaxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Hue turned by `turns` of the colour wheel, keeping lightness and saturation (a rotation about
// the grey axis, close enough to an HSV hue shift for a sky).
Color RotateHue(Color c, float turns) {
  const float a = turns * 2 * kPi;
  const float cs = std::cos(a), sn = std::sin(a);
  const float k = (1 - cs) / 3, s3 = sn / std::sqrt(3.0f);
  auto mix = [&](float x, float y, float z) {
    return std::clamp(x * (cs + k) + y * (k - s3) + z * (k + s3), 0.0f, 1.0f);
  };
  return {mix(c.r, c.g, c.b), mix(c.g, c.b, c.r), mix(c.b, c.r, c.g), c.a};
}

}  // namespace

std::vector<std::string> CatalogueMeshNames() {
  std::vector<std::string> names(mesh::kAll.begin(), mesh::kAll.end());
  names.emplace_back(kSpriteMesh);
  return names;
}

std::vector<CatalogueMesh> BuildCatalogue() {
  std::vector<CatalogueMesh> out;
  const std::vector<std::string> names = CatalogueMeshNames();
  for (const std::string& name : names) out.push_back({name, BuildMesh(name)});
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int of = static_cast<int>(i);
    int n = 0;
    for (MeshDetail& d : BuildMeshDetails(names[i])) {
      out.push_back({names[i] + "." + std::to_string(++n), std::move(d.mesh), of, d.maxPixels});
    }
    const MeshData& full = out[i].data;
    if (!full.cullBackFaces) continue;  // both sides show: nothing is hidden underneath
    TopFaceMesh top = TopFaces(full);
    if (top.mesh.triangleCount() < full.triangleCount())
      out.push_back({names[i] + ".top", std::move(top.mesh), of, 0, true, std::move(top.under)});
  }
  return out;
}

int MeshForm(const MeshInfo& info, int mesh, float pixels) {
  for (auto f = info.forms.rbegin(); f != info.forms.rend(); ++f) {
    if (pixels <= f->maxPixels) return f->mesh;
  }
  return mesh;
}

FrameBuilder::FrameBuilder() : FrameBuilder(BuildCatalogue()) {}

FrameBuilder::FrameBuilder(const std::vector<CatalogueMesh>& catalogue)
    : meshNames_(CatalogueMeshNames()),
      textureNames_(std::vector<std::string>(kTextureNames.begin(), kTextureNames.end())) {
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const CatalogueMesh& c = catalogue[i];
    MeshInfo info;
    if (c.of >= 0) {  // a form of a named mesh keeps that mesh's bounds and look
      info = meshes_[static_cast<std::size_t>(c.of)];
      info.name = c.name;
      info.forms.clear();
      info.topFaces = -1;
      info.under.clear();
      info.of = c.of;
      MeshInfo& full = meshes_[static_cast<std::size_t>(c.of)];
      if (c.top) {
        full.topFaces = static_cast<int>(i);
        full.under = c.under;
      } else {
        full.forms.push_back({static_cast<int>(i), c.maxPixels});
      }
    } else {
      info.name = c.name;
      info.center = c.data.boundsCenter();
      info.halfExtents = (c.data.boundsMax - c.data.boundsMin) * 0.5f;
      info.radius = c.data.boundingRadius();
      info.defaultGlossiness = c.data.defaultGlossiness;
      info.receivesShadows = info.name == mesh::kRoad || info.name == mesh::kQuad;
    }
    info.triangles = c.data.triangleCount();
    meshes_.push_back(std::move(info));
  }
  fallbackMesh_ = meshNames_.Find(mesh::kBox);
  spriteMesh_ = meshNames_.Find(kSpriteMesh);
  quadMesh_ = meshNames_.Find(mesh::kQuad);
}

FrameBuilder::Kind FrameBuilder::Classify(const Component& c) {
  return kinds_.Of(c, [](const Component& first) {
    Kind kind = Kind::Other;
    if (dynamic_cast<const DeformableMesh*>(&first)) {
      kind = Kind::Deformable;
    } else if (dynamic_cast<const MeshRenderer*>(&first)) {
      kind = Kind::Mesh;
    } else if (dynamic_cast<const SpriteRenderer*>(&first)) {
      kind = Kind::Sprite;
    } else if (dynamic_cast<const TextLabel*>(&first)) {
      kind = Kind::Text;
    } else if (dynamic_cast<const ParticleEffect*>(&first)) {
      kind = Kind::Particles;
    } else if (dynamic_cast<const Canvas*>(&first)) {
      kind = Kind::Canvas;
    } else if (dynamic_cast<const Sky*>(&first)) {
      kind = Kind::Sky;
    } else if (dynamic_cast<const Camera*>(&first)) {
      kind = Kind::Camera;
    }
    return kind;
  });
}

std::uint8_t FrameBuilder::ProgramOf(const Material& m) {
  const std::string_view shader = m.shader;  // string_view compares the lengths first
  if (shader == "lit" || shader.empty()) return kProgramLit;
  if (shader == "unlit") return kProgramUnlit;
  if (std::find(warned_.begin(), warned_.end(), m.shader) == warned_.end()) {
    log::Warn("renderer: no program '{}'; drawing it lit", m.shader);
    warned_.push_back(m.shader);
  }
  return kProgramLit;
}

void FrameBuilder::Build(const World& world, int width, int height, const FontAtlas* font, FrameData& frame,
                         float blend) {
  blend_ = std::clamp(blend, 0.0f, 1.0f);
  stepDelta_ = world.time().delta;
  frame.width = width;
  frame.height = height;
  frame.time = world.time().time;
  frame.batches.Clear();
  frame.shadows.clear();
  frame.particles.clear();
  frame.worldText.Clear();
  frame.screen.Clear();
  frame.culled = 0;
  canvases_.clear();
  casters_.clear();
  receivers_.clear();
  labels_.clear();
  sky_ = nullptr;

  SetCamera(world, frame);
  SyncStill(world);
  for (const GameObject* root : world.unsettledRoots()) Walk(*root, frame, font, nullptr);
  for (ObjectId id : walkedStill_) {
    if (const GameObject* root = world.Resolve(id)) Walk(*root, frame, font, nullptr);
  }
  AddStillRuns(frame);
  SetSky(frame);
  AddShadows(frame);

  frame.batches.Finish();
  frame.solid.clear();
  frame.blended.clear();
  const std::vector<Batch>& batches = frame.batches.batches();
  for (std::uint32_t i = 0; i < batches.size(); ++i) {
    if (keys_.Get(batches[i].key).flags & kTransparent) {
      frame.batches.SortBackToFront(batches[i]);
      frame.blended.push_back(i);
    } else {
      frame.solid.push_back(i);
    }
  }
  // Blended batches farthest first, by their farthest instance (first after the sort above).
  std::stable_sort(frame.blended.begin(), frame.blended.end(), [&](std::uint32_t a, std::uint32_t b) {
    return frame.batches.Depths(batches[a])[0] > frame.batches.Depths(batches[b])[0];
  });

  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (const Canvas* c : canvases_) screenLayer_.AppendCanvas(*c, font, frame.screen);
  screenLayer_.EndFrame();
  PlaceLabels(frame, font);
  labelText_.EndFrame();
}

void FrameBuilder::SetCamera(const World& world, FrameData& frame) {
  // The main camera the last walk found (the enabled one tagged "MainCamera", else the first
  // enabled one), while it is still alive and still a camera; after a scene load, the world's
  // own search. The walk then finds it again for the next frame, so no search over every
  // component of a crowded scene runs per frame.
  const Camera* camera = nullptr;
  if (const GameObject* o = world.Resolve(cameraObject_); o && o->activeInHierarchy()) {
    if (const auto* c = o->GetComponent<Camera>(); c && c->enabled()) camera = c;
  }
  if (!camera) camera = world.mainCamera();
  cameraObject_ = {};
  taggedCameraFound_ = false;

  CameraLook& look = frame.camera;
  Vec3 eye{0, 6, -10};
  Quat turn = Quat::LookRotation({0, -6, 16});
  float fov = 60, nearPlane = 0.3f, farPlane = 1000;
  look.background = Camera().background;
  if (camera) {
    const Pose pose = WorldPoseOf(camera->gameObject());
    eye = pose.position;
    turn = pose.rotation;
    fov = camera->fieldOfView;
    nearPlane = camera->nearPlane;
    farPlane = camera->farPlane;
    look.background = camera->background;
  }
  look.aspect = frame.height > 0 ? static_cast<float>(frame.width) / static_cast<float>(frame.height) : 1.0f;
  look.tanHalfFov = std::tan(fov * kDegToRad * 0.5f);
  look.position = eye;
  look.right = turn * Vec3::Right();
  look.up = turn * Vec3::Up();
  look.forward = turn * Vec3::Forward();
  look.view = Mat4::View(eye, turn);
  look.projection = Mat4::Perspective(fov, look.aspect, nearPlane, farPlane);
  look.viewProjection = look.projection * look.view;
  frame.frustum = Frustum::FromViewProjection(look.viewProjection);
}

void FrameBuilder::SetSky(FrameData& frame) {
  SkyLook& sky = frame.sky;
  sky.fogDensity = frame.lighting.fogDensity;
  if (!sky_) {
    sky.gradient = false;
    sky.zenith = sky.horizon = frame.camera.background;
    return;
  }
  const Material& m = static_cast<const Sky*>(sky_)->material;
  sky.gradient = true;
  sky.zenith = m.color;
  const Color pale = Lerp(m.color, Color::White(), 0.55f);
  sky.horizon = {m.GetFloat("_HorizonR", pale.r), m.GetFloat("_HorizonG", pale.g),
                 m.GetFloat("_HorizonB", pale.b), 1};
  sky.fogDensity = std::max(0.0f, m.GetFloat("_FogDensity", frame.lighting.fogDensity));
  if (const float speed = m.GetFloat("_HueSpeed", 0); speed != 0) {
    const float turns = static_cast<float>(std::fmod(frame.time * speed, 1.0));
    sky.zenith = RotateHue(sky.zenith, turns);
    sky.horizon = RotateHue(sky.horizon, turns);
  }
}

FrameBuilder::Pose FrameBuilder::PoseOf(const GameObject& object, const Pose* parent) const {
  Pose local;
  const bool own = object.DrawnLocal(blend_, local.position, local.rotation, local.scale);
  if (!own && !(parent && parent->blended))
    return {object.position(), object.rotation(), object.lossyScale(), false};
  if (!own) local = {object.localPosition(), object.localRotation(), object.localScale(), false};
  local.blended = true;
  if (!parent) return local;
  // As the object's world transform is made from its parent's, with the parent's drawn pose.
  return {parent->position + parent->rotation * Scale(parent->scale, local.position),
          parent->rotation * local.rotation, Scale(parent->scale, local.scale), true};
}

FrameBuilder::Pose FrameBuilder::WorldPoseOf(const GameObject& object) const {
  if (!object.parent()) return PoseOf(object, nullptr);
  const Pose parent = WorldPoseOf(*object.parent());
  return PoseOf(object, &parent);
}

FrameBuilder::Seen& FrameBuilder::SeenOf(const GameObject& object) {
  const ObjectId id = object.id();
  if (id.index >= seen_.size()) seen_.resize(id.index + 1);
  Seen& s = seen_[id.index];
  if (s.generation != id.generation) {  // another object in the slot: nothing of it is known
    s.generation = id.generation;
    s.components = ~0u;
    s.posed = false;
  }
  if (s.components != object.components().size()) {
    // Components are only ever added: a count that did not move is the same list.
    s.components = static_cast<std::uint32_t>(object.components().size());
    s.drawn = 0;
    s.many = false;
    for (std::uint32_t i = 0; i < s.components; ++i) {
      const Kind kind = Classify(*object.components()[i]);
      if (kind == Kind::Other) continue;
      if (s.drawn == s.at.size() || i > 255) {
        s.many = true;
        break;
      }
      s.at[s.drawn] = static_cast<std::uint8_t>(i);
      s.kind[s.drawn] = kind;
      s.mesh[s.drawn] = -1;
      ++s.drawn;
    }
  }
  return s;
}

const FrameBuilder::Pose& FrameBuilder::RestingPose(const GameObject& object, Seen& s) {
  // The world transform, read again only when it or an ancestor moved: reading it leaves the
  // object clean, and any move after that turns it dirty and moves its version on.
  if (!s.posed || s.version != object.transformVersion()) {
    s.pose = {object.position(), object.rotation(), object.lossyScale(), false};
    s.version = object.transformVersion();
    s.posed = true;
    s.shaped = false;
    s.bounded = 0;
  }
  return s.pose;
}

void FrameBuilder::Walk(const GameObject& object, FrameData& frame, const FontAtlas* font,
                        const Pose* parent) {
  // `parent` is the parent's pose when it is drawn between steps, else null: an object that is
  // not drawn between steps either is drawn where the world says it is.
  if (!object.activeSelf()) return;
  Seen& s = SeenOf(object);
  if (s.drawn == 0 && !s.many && object.children().empty()) return;  // nothing here needs its pose
  Pose local;
  const bool own = object.DrawnLocal(blend_, local.position, local.rotation, local.scale);
  Pose pose;                  // left unset for an object that draws nothing and is not drawn between steps
  const Pose* drawn = &pose;  // the resting pose is read in place: most of it is not needed
  const bool blended = own || parent;
  if (blended) {
    if (!own) local = {object.localPosition(), object.localRotation(), object.localScale(), false};
    local.blended = true;
    if (const GameObject* up = object.parent()) {
      const Pose p = parent ? *parent : RestingPose(*up, SeenOf(*up));
      // As the object's world transform is made from its parent's, with the parent's drawn pose.
      pose = {p.position + p.rotation * Scale(p.scale, local.position), p.rotation * local.rotation,
              Scale(p.scale, local.scale), true};
    } else {
      pose = local;
    }
  } else if (s.drawn > 0 || s.many) {
    drawn = &RestingPose(object, s);
  }
  Seen* resting = blended ? nullptr : &s;  // what is kept of it holds for this pose
  if (s.many) {
    for (const auto& component : object.components()) {
      const Component& c = *component;
      if (c.enabled()) Draw(c, Classify(c), object, *drawn, frame, font, nullptr, 0);
    }
  } else {
    for (std::uint32_t i = 0; i < s.drawn; ++i) {
      const Component& c = *object.components()[s.at[i]];
      if (c.enabled()) Draw(c, s.kind[i], object, *drawn, frame, font, resting, i);
    }
  }
  const Pose* down = blended ? &pose : nullptr;
  for (const GameObject* child : object.children()) Walk(*child, frame, font, down);
}

void FrameBuilder::Draw(const Component& c, Kind kind, const GameObject& object, const Pose& pose,
                        FrameData& frame, const FontAtlas* font, Seen* seen, std::uint32_t slot) {
  switch (kind) {
    case Kind::Other: break;
    case Kind::Mesh: AddMesh(static_cast<const MeshRenderer&>(c), false, pose, frame, seen, slot); break;
    case Kind::Deformable: AddMesh(static_cast<const MeshRenderer&>(c), true, pose, frame, seen, slot); break;
    case Kind::Sprite: {
      const auto& s = static_cast<const SpriteRenderer&>(c);
      const Vec3 scale = Scale(pose.scale, {s.size.x, s.size.y, 1});
      const Affine m = Affine::FromTrs(pose.position, pose.rotation, scale);
      const Vec3 center = m.Point({});
      if (!frame.frustum.IntersectsSphere(center, 0.71f * MaxAbs(scale))) break;
      std::uint8_t texture = 0;
      if (!s.sprite.empty()) texture = static_cast<std::uint8_t>(TextureIndex(s.sprite));  // unknown: plain
      std::uint8_t flags = s.color.a < 0.999f ? kTransparent : 0;
      if (m.Determinant() < 0) flags |= kMirrored;
      InstanceData in;
      in.model = m.m;
      in.color = ToBytes(s.color);
      in.material = {0, 0, 0, 0};
      const std::uint32_t key =
          keys_.Intern(static_cast<std::uint16_t>(spriteMesh_), kProgramUnlit, texture, flags);
      if (flags & kTransparent) {
        frame.batches.Add(key, in, Dot(center - frame.camera.position, frame.camera.forward));
      } else {
        frame.batches.Add(key, in);
      }
      break;
    }
    case Kind::Text: {
      const auto& t = static_cast<const TextLabel&>(c);
      if (!font || t.text.empty()) break;
      const Vec3 scale = pose.scale;
      const Vec3 at = pose.position;
      const float reach = t.fontSize * MaxAbs(scale) * (1 + 0.7f * static_cast<float>(t.text.size()));
      if (!frame.frustum.IntersectsSphere(at, reach)) break;
      // A label reads from its front (local -z); seen from behind it turns round rather than
      // read mirrored.
      Quat turn = pose.rotation;
      if (Dot(frame.camera.position - at, turn * Vec3::Back()) < 0) turn = turn * Quat::Euler({0, 180, 0});
      const float depth = Dot(at - frame.camera.position, frame.camera.forward);
      if (depth <= 0) break;
      const float line = t.fontSize * std::fabs(scale.y) / (2 * depth * frame.camera.tanHalfFov);
      labels_.push_back({&t, Affine::FromTrs(at, turn, scale), depth, line});
      break;
    }
    case Kind::Particles: {
      const auto& e = static_cast<const ParticleEffect&>(c);
      const float life = std::max(e.lifetime, 1e-4f);
      // Between steps a particle is drawn back along its last step's move; one born in the
      // last step (age 0) is drawn where it was born.
      const float back = (1 - blend_) * stepDelta_;
      for (const Particle& p : e.particles()) {
        const float t = std::clamp(p.age / life, 0.0f, 1.0f);
        Color col = e.color;
        col.a *= 1 - t * t;
        const Vec3 at = p.age > 0 ? p.position - p.velocity * back : p.position;
        frame.particles.push_back({at.x, at.y, at.z, e.size * (1 - 0.35f * t), ToBytes(col)});
      }
      break;
    }
    case Kind::Canvas: canvases_.push_back(static_cast<const Canvas*>(&c)); break;
    case Kind::Sky:
      if (!sky_) sky_ = &c;
      break;
    case Kind::Camera:
      // For the next frame: the first tagged one wins, else the first one.
      if (!taggedCameraFound_ && (object.CompareTag("MainCamera") || cameraObject_ == ObjectId{})) {
        cameraObject_ = object.id();
        taggedCameraFound_ = object.CompareTag("MainCamera");
      }
      break;
  }
}

int FrameBuilder::MeshIndexOf(const MeshRenderer& r) {
  const int meshIndex = meshNames_.Find(r.mesh);
  if (meshIndex >= 0) return meshIndex;
  if (std::find(warned_.begin(), warned_.end(), r.mesh) == warned_.end()) {
    log::Warn("renderer: no mesh '{}' (on '{}'); drawing a box", r.mesh, r.gameObject().name());
    warned_.push_back(r.mesh);
  }
  return fallbackMesh_;
}

std::uint32_t FrameBuilder::Describe(const MeshRenderer& r, bool deformable, int meshIndex, const Affine& m,
                                     InstanceData& in) {
  const MeshInfo& info = meshes_[static_cast<std::size_t>(meshIndex)];
  const Material& mat = r.material;
  std::uint8_t flags = mat.color.a < 0.999f ? kTransparent : 0;
  if (m.Determinant() < 0) flags |= kMirrored;
  std::uint8_t texture = 0;
  if (!mat.texture.empty()) {
    texture = static_cast<std::uint8_t>(TextureIndex(mat.texture));
    if (texture == 0 && std::find(warned_.begin(), warned_.end(), mat.texture) == warned_.end()) {
      log::Warn("renderer: no texture '{}' (on '{}'); drawing it plain", mat.texture, r.gameObject().name());
      warned_.push_back(mat.texture);
    }
  }
  in.model = m.m;
  in.color = ToBytes(mat.color);
  float gloss = info.defaultGlossiness, emission = 0;
  for (const auto& [name, value] : mat.floats) {  // one pass, no temporary strings
    const std::string_view n = name;
    if (n == "_Glossiness") {
      gloss = value;
    } else if (n == "_Emission") {
      emission = value;
    }
  }
  in.material = {Byte01(gloss), Byte01(emission), 0, 0};
  if (deformable) {
    const auto& w = static_cast<const DeformableMesh&>(r).blendWeights();
    in.deform = {Byte01(w[0] / 100), Byte01(w[1] / 100), Byte01(w[2] / 100), 0};
  }
  in.textureOffset = {mat.textureOffset.x, mat.textureOffset.y};
  return keys_.Intern(static_cast<std::uint16_t>(meshIndex), ProgramOf(mat), texture, flags);
}

void FrameBuilder::AddMesh(const MeshRenderer& r, bool deformable, const Pose& pose, FrameData& frame,
                           Seen* seen, std::uint32_t slot) {
  // With `seen` (the pose is the object's resting one), the mesh's index, its bounds and the
  // transform are kept from earlier frames while the mesh name and the pose hold.
  int meshIndex = -1;
  if (seen && seen->mesh[slot] >= 0 && meshes_[static_cast<std::size_t>(seen->mesh[slot])].name == r.mesh) {
    meshIndex = seen->mesh[slot];
  } else {
    meshIndex = MeshIndexOf(r);
    if (seen) {
      seen->mesh[slot] = static_cast<std::int16_t>(meshIndex);
      seen->bounded &= static_cast<std::uint8_t>(~(1u << slot));
    }
  }
  const MeshInfo& info = meshes_[static_cast<std::size_t>(meshIndex)];
  const GameObject& o = r.gameObject();
  // Culled before the transform is built: most of a long course is out of view. The pose is read
  // only when the bounds are not kept.
  Vec3 center;
  float radius = 0;
  if (seen && (seen->bounded & (1u << slot))) {
    center = seen->bounds[slot].center;
    radius = seen->bounds[slot].radius;
  } else {
    center = pose.position + pose.rotation * Scale(pose.scale, info.center);
    radius = info.radius * MaxAbs(pose.scale) * (deformable ? 1.6f : 1.0f);
    if (seen) {
      seen->bounds[slot] = {center, radius};
      seen->bounded |= static_cast<std::uint8_t>(1u << slot);
    }
  }
  if (!frame.frustum.IntersectsSphere(center, radius)) {
    ++frame.culled;
    return;
  }
  Affine m;
  if (seen) {
    if (!seen->shaped) {
      seen->shape = Affine::FromTrs(pose.position, pose.rotation, pose.scale);
      seen->shaped = true;
    }
    m = seen->shape;
  } else {
    m = Affine::FromTrs(pose.position, pose.rotation, pose.scale);
  }
  const Material& mat = r.material;
  int drawn = meshIndex;
  if (!info.forms.empty()) {
    // The radius its bounding sphere spans on the screen; one the camera is inside of is near.
    const float depth = Dot(center - frame.camera.position, frame.camera.forward);
    if (depth > radius) {
      const float pixels =
          radius * static_cast<float>(frame.height) * worldScale_ / (2 * depth * frame.camera.tanHalfFov);
      drawn = MeshForm(info, meshIndex, pixels);
    }
  }
  InstanceData in;
  const std::uint32_t key = Describe(r, deformable, drawn, m, in);
  if (keys_.Get(key).flags & kTransparent) {
    frame.batches.Add(key, in, Dot(center - frame.camera.position, frame.camera.forward));
  } else {
    frame.batches.Add(key, in);
  }

  if (info.receivesShadows || o.CompareTag("Ground")) {
    const Vec3 half = m.AbsDirection(info.halfExtents);
    receivers_.push_back(
        {center.x - half.x, center.x + half.x, center.z - half.z, center.z + half.z, center.y + half.y});
  } else if (r.castShadows && mat.color.a > 0.3f) {
    const Vec3 half = m.AbsDirection(info.halfExtents);
    if (half.y >= kFlatHalfHeight && std::max(half.x, half.z) <= kMaxShadowHalf) {
      casters_.push_back({center, half, mat.color.a});
    }
  }
}

namespace {
std::uint64_t IdKey(ObjectId id) { return std::uint64_t{id.index} | std::uint64_t{id.generation} << 32; }
}  // namespace

void FrameBuilder::StillUploaded() {
  for (StillBatch& b : still_) b.changedFrom = static_cast<std::uint32_t>(b.instances.size());
}

void FrameBuilder::SyncStill(const World& world) {
  if (world.settledEpoch() != stillEpoch_) {  // another world, or a scene load
    stillEpoch_ = world.settledEpoch();
    for (StillBatch& b : still_) {
      b.instances.clear();
      b.chunks.clear();
      b.changedFrom = 0;
    }
    stillOf_.clear();
    walkedStill_.clear();
    settledRead_ = unsettledRead_ = 0;
  }
  // What left first: an object can settle again before the next frame, under the same id.
  const std::vector<ObjectId>& left = world.unsettledLog();
  for (; unsettledRead_ < left.size(); ++unsettledRead_) {
    const ObjectId id = left[unsettledRead_];
    if (auto it = stillOf_.find(IdKey(id)); it != stillOf_.end()) {
      for (const auto& [key, index] : it->second) {
        StillBatch& b = still_[key];
        b.instances[index].model = {};
        b.changedFrom = std::min(b.changedFrom, index);
      }
      stillOf_.erase(it);
    } else if (auto w = std::find(walkedStill_.begin(), walkedStill_.end(), id); w != walkedStill_.end()) {
      walkedStill_.erase(w);
    }
  }
  const std::vector<ObjectId>& settled = world.settledLog();
  for (; settledRead_ < settled.size(); ++settledRead_) {
    const ObjectId id = settled[settledRead_];
    const GameObject* o = world.Resolve(id);
    if (!o || !o->settled() || stillOf_.contains(IdKey(id)) ||
        std::find(walkedStill_.begin(), walkedStill_.end(), id) != walkedStill_.end())
      continue;
    stillScratch_.clear();
    if (!GatherStill(*o)) {
      walkedStill_.push_back(id);
      continue;
    }
    auto& places = stillOf_[IdKey(id)];
    for (const StillItem& item : stillScratch_) {
      if (item.key >= still_.size()) still_.resize(item.key + 1);
      StillBatch& b = still_[item.key];
      const auto index = static_cast<std::uint32_t>(b.instances.size());
      b.instances.push_back(item.instance);
      if (index % StillBatch::kChunk == 0) b.chunks.emplace_back();
      StillBatch::Chunk& chunk = b.chunks.back();
      const Vec3 reach{item.radius, item.radius, item.radius};
      const Vec3 lo = item.center - reach, hi = item.center + reach;
      chunk.min = {std::min(chunk.min.x, lo.x), std::min(chunk.min.y, lo.y), std::min(chunk.min.z, lo.z)};
      chunk.max = {std::max(chunk.max.x, hi.x), std::max(chunk.max.y, hi.y), std::max(chunk.max.z, hi.z)};
      places.emplace_back(item.key, index);
    }
  }
}

bool FrameBuilder::GatherStill(const GameObject& object) {
  if (!object.activeSelf()) return true;
  // Where it rests, not between steps: it is drawn from this for the rest of its life.
  const Pose pose{object.position(), object.rotation(), object.lossyScale(), false};
  for (const auto& component : object.components()) {
    const Component& c = *component;
    if (!c.enabled()) continue;
    const Kind kind = Classify(c);
    if (kind == Kind::Other) continue;
    if (kind != Kind::Mesh) return false;
    const auto& r = static_cast<const MeshRenderer&>(c);
    const int meshIndex = MeshIndexOf(r);
    const MeshInfo& info = meshes_[static_cast<std::size_t>(meshIndex)];
    if (info.receivesShadows || object.CompareTag("Ground")) return false;
    const Affine m = Affine::FromTrs(pose.position, pose.rotation, pose.scale);
    if (r.castShadows && r.material.color.a > 0.3f) {
      const Vec3 half = m.AbsDirection(info.halfExtents);
      if (half.y >= kFlatHalfHeight && std::max(half.x, half.z) <= kMaxShadowHalf) return false;
    }
    // Flat and face up on the road, with nothing under it that shows from above: its top faces.
    int drawn = meshIndex;
    if (info.topFaces >= 0 && pose.scale.y > 0 && (pose.rotation * Vec3::Up()).y > 0.9999f &&
        m.AbsDirection(info.halfExtents).y < kFlatHalfHeight) {
      const float steep = -std::cos(kSeenFromAbove * kDegToRad);
      const Vec3 s = pose.scale;
      // Each face as the scale tilts it (a turn about y keeps its slope).
      const bool hidden = std::all_of(info.under.begin(), info.under.end(), [&](Vec3 n) {
        const Vec3 w{n.x / s.x, n.y / s.y, n.z / s.z};
        return w.y <= steep * Length(w);
      });
      if (hidden) drawn = info.topFaces;
    }
    StillItem item;
    item.key = Describe(r, false, drawn, m, item.instance);
    if (keys_.Get(item.key).flags & kTransparent) return false;
    item.center = pose.position + pose.rotation * Scale(pose.scale, info.center);
    item.radius = info.radius * MaxAbs(pose.scale);
    stillScratch_.push_back(item);
  }
  for (const GameObject* child : object.children()) {
    if (!GatherStill(*child)) return false;
  }
  return true;
}

void FrameBuilder::AddStillRuns(FrameData& frame) {
  frame.still.clear();
  for (std::uint32_t key = 0; key < still_.size(); ++key) {
    const StillBatch& b = still_[key];
    const auto size = static_cast<std::uint32_t>(b.instances.size());
    for (std::uint32_t i = 0; i < b.chunks.size(); ++i) {
      const StillBatch::Chunk& chunk = b.chunks[i];
      const std::uint32_t first = i * StillBatch::kChunk, count = std::min(StillBatch::kChunk, size - first);
      if (!frame.frustum.IntersectsSphere((chunk.min + chunk.max) * 0.5f,
                                          Length(chunk.max - chunk.min) * 0.5f)) {
        frame.culled += static_cast<int>(count);
        continue;
      }
      if (!frame.still.empty() && frame.still.back().key == key &&
          frame.still.back().first + frame.still.back().count == first) {
        frame.still.back().count += count;
      } else {
        frame.still.push_back({key, first, count});
      }
    }
  }
}

void FrameBuilder::PlaceLabels(FrameData& frame, const FontAtlas* font) {
  labelRects_.clear();
  if (!font || labels_.empty()) return;
  // What the screen layer covers (mostly opaque quads: the heads-up display, panels, buttons)
  // hides the labels under it, as a nearer label does.
  const std::vector<QuadVertex>& screen = frame.screen.vertices;
  for (std::size_t q = 0; q + 3 < screen.size(); q += 4) {
    if (screen[q].color[3] < 128) continue;
    std::array<float, 4> r{screen[q].x, screen[q].y, screen[q].x, screen[q].y};
    for (std::size_t i = q + 1; i < q + 4; ++i) {
      r = {std::min(r[0], screen[i].x), std::min(r[1], screen[i].y), std::max(r[2], screen[i].x),
           std::max(r[3], screen[i].y)};
    }
    labelRects_.push_back(r);
  }
  std::stable_sort(labels_.begin(), labels_.end(),
                   [](const PendingLabel& a, const PendingLabel& b) { return a.depth < b.depth; });
  const Mat4& vp = frame.camera.viewProjection;
  const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  std::vector<QuadVertex>& out = frame.worldText.vertices;
  for (const PendingLabel& p : labels_) {
    const float readable =
        std::clamp((p.lineHeight - kLabelUnreadable) / (kLabelReadable - kLabelUnreadable), 0.0f, 1.0f);
    if (readable <= 0) continue;
    const TextLabel& t = *p.label;
    const std::size_t first = out.size();
    labelText_.Text(frame.worldText, &t, font, t.text, t.fontSize, t.alignment, t.color,
                    TextOutline(t.color, 0.16f), p.placement);
    if (out.size() == first) continue;
    // Where its glyphs land on the screen, in pixels.
    std::array<float, 4> rect{1e30f, 1e30f, -1e30f, -1e30f};
    for (std::size_t i = first; i < out.size(); ++i) {
      const QuadVertex& v = out[i];
      float clip[4];
      for (int row = 0; row < 4; ++row) {
        clip[row] = vp.at(row, 0) * v.x + vp.at(row, 1) * v.y + vp.at(row, 2) * v.z + vp.at(row, 3);
      }
      const float iw = clip[3] > 1e-6f ? 1 / clip[3] : 1e6f;
      const float x = (clip[0] * iw * 0.5f + 0.5f) * w, y = (clip[1] * iw * 0.5f + 0.5f) * h;
      rect = {std::min(rect[0], x), std::min(rect[1], y), std::max(rect[2], x), std::max(rect[3], y)};
    }
    // Glyph quads reach past the ink; a little overlap of their boxes is no overlap of letters.
    const float inset = 0.15f * std::min(rect[2] - rect[0], rect[3] - rect[1]);
    rect = {rect[0] + inset, rect[1] + inset, rect[2] - inset, rect[3] - inset};
    const bool covers =
        std::any_of(labelRects_.begin(), labelRects_.end(), [&](const std::array<float, 4>& r) {
          return rect[0] < r[2] && r[0] < rect[2] && rect[1] < r[3] && r[1] < rect[3];
        });
    if (covers) {
      out.resize(first);
      continue;
    }
    labelRects_.push_back(rect);
    if (readable < 1) {
      for (std::size_t i = first; i < out.size(); ++i) {
        out[i].color[3] = static_cast<std::uint8_t>(static_cast<float>(out[i].color[3]) * readable + 0.5f);
      }
    }
  }
}

void FrameBuilder::AddShadows(FrameData& frame) {
  if (casters_.empty() || receivers_.empty()) return;
  // Receivers by their near edge, with the farthest far edge so far: a scan from the nearest
  // candidate back stops where no earlier receiver can reach the caster.
  std::sort(receivers_.begin(), receivers_.end(),
            [](const Receiver& a, const Receiver& b) { return a.minZ < b.minZ; });
  std::vector<float>& reach = reach_;
  reach.resize(receivers_.size());
  float far = -1e30f;
  for (std::size_t i = 0; i < receivers_.size(); ++i) reach[i] = far = std::max(far, receivers_[i].maxZ);

  for (const Caster& c : casters_) {
    const float bottom = c.center.y - c.half.y;
    auto end = std::upper_bound(receivers_.begin(), receivers_.end(), c.center.z,
                                [](float z, const Receiver& r) { return z < r.minZ; });
    float ground = -1e30f;
    for (auto i = static_cast<std::size_t>(end - receivers_.begin()); i-- > 0;) {
      if (reach[i] < c.center.z) break;
      const Receiver& r = receivers_[i];
      if (c.center.z > r.maxZ || c.center.x < r.minX || c.center.x > r.maxX) continue;
      if (r.top <= c.center.y + 0.01f) ground = std::max(ground, r.top);  // only ground below the centre
    }
    if (ground < -1e29f) continue;
    const float height = std::max(0.0f, bottom - ground);
    const float fade = 1 - height / kShadowFadeHeight;
    if (fade <= 0) continue;
    // A little wider than the caster, so it shows around a thing that stands on the ground.
    const float spread = 1.35f + 0.15f * height;
    const Vec3 size{2 * c.half.x * spread + 0.2f, 1, 2 * c.half.z * spread + 0.2f};
    InstanceData in{};
    in.model = Affine::FromTrs({c.center.x, ground + 0.015f, c.center.z}, Quat::Identity(), size).m;
    in.color = {0, 0, 0, Byte01(kShadowStrength * fade * c.alpha)};
    frame.shadows.push_back(in);
  }
}

}  // namespace facet::gfx

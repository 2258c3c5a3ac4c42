// What a frame draws, gathered from a world without a GPU: batches by mesh + program + texture
// (never by object), culling, the blended and mirrored splits, blob shadows, and the projection
// agreeing with the camera's own screen conversion, and settled objects gathered once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/Camera.h"
#include "platform/World.h"
#include "platform/gfx/Batching.h"
#include "platform/gfx/FrameBuilder.h"
#include "platform/gfx/MeshNames.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "support/ServicesTestSupport.h"

namespace facet::gfx {
namespace {

TEST(BatchListTest, BucketsKeepEachKeysOrderAndComeOutInKeyOrder) {
  BatchList list;
  auto instance = [](float tag) {
    InstanceData in{};
    in.model[3] = tag;  // the x translation tells instances apart
    return in;
  };
  const std::pair<std::uint32_t, float> adds[] = {{2, 1}, {0, 2}, {2, 3}, {5, 4}, {0, 5}, {2, 6}};
  for (auto [key, tag] : adds) list.Add(key, instance(tag), tag);
  list.Finish();

  ASSERT_EQ(list.batches().size(), 3u);
  struct Expected {
    std::uint32_t key, first;
    std::vector<float> tags;
  };
  const Expected expected[] = {{0, 0, {2, 5}}, {2, 2, {1, 3, 6}}, {5, 5, {4}}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Batch& b = list.batches()[i];
    EXPECT_EQ(b.key, expected[i].key);
    EXPECT_EQ(b.first, expected[i].first);  // batches lie back to back in the instance stream
    ASSERT_EQ(b.count, expected[i].tags.size());
    for (std::size_t k = 0; k < b.count; ++k) EXPECT_EQ(list.Instances(b)[k].model[3], expected[i].tags[k]);
  }
  EXPECT_EQ(list.instanceCount(), 6u);

  list.SortBackToFront(list.batches()[1]);
  EXPECT_EQ(list.Instances(list.batches()[1])[0].model[3], 6);  // the farthest first
  EXPECT_EQ(list.Depths(list.batches()[1])[2], 1);

  list.Clear();
  list.Finish();
  EXPECT_TRUE(list.batches().empty());
  EXPECT_EQ(list.instanceCount(), 0u);
}

// A camera at the origin looking down the course, on the window's portrait screen.
struct Scene {
  World world;
  FrameBuilder builder;
  FrameData frame;

  Scene() {
    GameObject& camera = world.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
  }
  MeshRenderer& Mesh(const char* mesh, Vec3 at, Vec3 scale = Vec3::One(), Color color = Color::White()) {
    GameObject& o = world.CreateObject(mesh);
    o.SetLocalPosition(at);
    o.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material.color = color;
    return r;
  }
  void Build() { builder.Build(world, 540, 960, nullptr, frame); }
  std::size_t Batches() const { return frame.batches.batches().size(); }
  const BatchKey& KeyOf(std::size_t batch) const {
    return builder.keys().Get(frame.batches.batches()[batch].key);
  }
};

TEST(FrameBuilderTest, PrintsShareOneBatchHoweverManyThereAre) {
  auto batchesWith = [](int prints) {
    Scene s;
    s.Mesh(mesh::kRoad, {0, -0.5f, 20}, {6, 1, 40}).gameObject().SetTag("Ground");
    s.Mesh(mesh::kDrum, {0, 1, 4}, {2, 1.6f, 1.6f});
    for (int i = 0; i < prints; ++i) {
      // Every print keeps its own material copy and colour, as the game gives them.
      const float t = static_cast<float>(i) / static_cast<float>(prints);
      s.Mesh(mesh::kPrint, {static_cast<float>(i % 7) * 0.5f - 1.5f, 0.02f, 6 + 30 * t}, {0.4f, 0.4f, 0.4f},
             Color{t, 0.8f, 1, 1})
          .material.SetFloat("_Glossiness", t);
    }
    s.Build();
    return std::pair{s.Batches(), s.frame.batches.instanceCount()};
  };
  const auto one = batchesWith(1), many = batchesWith(20000);
  EXPECT_EQ(one.first, 3u);  // road, drum, prints
  EXPECT_EQ(many.first, one.first);
  EXPECT_EQ(many.second, 20002u);
}

TEST(FrameBuilderTest, StateThatChangesGlStateSplitsBatchesAndNothingElseDoes) {
  Scene s;
  s.Mesh(mesh::kBox, {0, 0, 10});
  s.Mesh(mesh::kBox, {1, 0, 10}, Vec3::One(), Color::Hex(0xff0000));  // another colour: same batch
  s.Mesh(mesh::kBox, {2, 0, 10}).material.textureOffset = {0.5f, 0};  // another offset: same batch
  s.Mesh(mesh::kBox, {-1, 0, 10}, Vec3::One(), {1, 1, 1, 0.5f});      // blended
  s.Mesh(mesh::kBox, {-2, 0, 10}, {-1, 1, 1});                        // mirrored: winds the other way
  s.Mesh(mesh::kBox, {0, 1, 10}).material.texture = "stripes";        // textured
  s.Mesh(mesh::kBox, {0, 2, 10}).material.shader = "unlit";           // another program
  GameObject& face = s.world.CreateObject("face");
  face.SetLocalPosition({0, 3, 10});
  face.AddComponent<SpriteRenderer>();
  s.Build();

  ASSERT_EQ(s.Batches(), 6u);
  int blended = 0, mirrored = 0, textured = 0, unlit = 0, plain = 0;
  for (std::size_t i = 0; i < s.Batches(); ++i) {
    const BatchKey& k = s.KeyOf(i);
    const auto count = s.frame.batches.batches()[i].count;
    if (k.flags & kTransparent) ++blended;
    if (k.flags & kMirrored) ++mirrored;
    if (k.texture) ++textured;
    if (k.program == kProgramUnlit) ++unlit;
    if (!k.flags && !k.texture && k.program == kProgramLit) {
      ++plain;
      EXPECT_EQ(count, 3u);
    }
  }
  EXPECT_EQ(blended, 1);
  EXPECT_EQ(mirrored, 1);
  EXPECT_EQ(textured, 1);
  EXPECT_EQ(unlit, 2);  // the unlit box and the sprite
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(s.frame.blended.size(), 1u);
  EXPECT_EQ(s.frame.solid.size(), 5u);
}

TEST(FrameBuilderTest, OnlyWhatTheCameraSeesIsDrawnAndUnknownNamesFallBack) {
  test::LogCapture log;
  Scene s;
  s.Mesh(mesh::kBox, {0, 0, 10});
  s.Mesh(mesh::kBox, {0, 0, -10});   // behind the camera
  s.Mesh(mesh::kBox, {80, 0, 10});   // far off to the side
  s.Mesh(mesh::kBox, {0, 0, 2000});  // past the far plane
  s.Mesh("no such mesh", {1, 0, 10});
  s.Mesh(mesh::kBox, {-1, 0, 10}).material.shader = "no such program";
  s.Build();
  s.Build();  // a fault is told once, not every frame

  EXPECT_EQ(s.frame.batches.instanceCount(), 3u);
  EXPECT_EQ(s.frame.culled, 3);
  EXPECT_EQ(s.Batches(), 1u) << "the unknown mesh draws as a box, the unknown program lit";
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(FrameBuilderTest, StandingThingsCastSoftShadowsOnTheGroundBelow) {
  struct Case {
    const char* what;
    Vec3 at;
    Vec3 scale;
    bool shadow;
  };
  const Case cases[] = {
      {"a box on the road", {0, 0.5f, 10}, {1, 1, 1}, true},
      {"a box in the air", {0, 2.5f, 10}, {1, 1, 1}, true},
      {"a box far too high", {0, 30, 10}, {1, 1, 1}, false},
      {"a box beside the road", {9, 0.5f, 10}, {1, 1, 1}, false},
      {"a flat print", {0, 0.02f, 10}, {0.4f, 0.4f, 0.4f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    s.Mesh(mesh::kRoad, {0, -0.5f, 20}, {6, 1, 40});
    s.Mesh(c.scale.y < 0.5f ? mesh::kPrint : mesh::kBox, c.at, c.scale);
    s.Build();
    ASSERT_EQ(s.frame.shadows.size(), c.shadow ? 1u : 0u);
    if (!c.shadow) continue;
    const InstanceData& shadow = s.frame.shadows[0];
    EXPECT_NEAR(shadow.model[7], 0, 0.05f) << "on the road's top";
    EXPECT_NEAR(shadow.model[3], c.at.x, 1e-4f);
    EXPECT_NEAR(shadow.model[11], c.at.z, 1e-4f);
    EXPECT_GT(shadow.model[0], 1.0f) << "wider than the box";
  }
  // Rising, a shadow fades and spreads.
  auto shadowAt = [](float height) {
    Scene s;
    s.Mesh(mesh::kRoad, {0, -0.5f, 20}, {6, 1, 40});
    s.Mesh(mesh::kBox, {0, 0.5f + height, 10});
    s.Build();
    return s.frame.shadows.at(0);
  };
  const InstanceData low = shadowAt(0), high = shadowAt(2);
  EXPECT_GT(low.color[3], high.color[3]);
  EXPECT_LT(low.model[0], high.model[0]);
}

TEST(FrameBuilderTest, TheSkyGivesTheFogItsHorizonAndCanCycleItsHue) {
  Scene s;
  s.Build();
  EXPECT_FALSE(s.frame.sky.gradient) << "no sky: the camera's background, flat";
  EXPECT_EQ(s.frame.sky.horizon, s.world.FindWithTag("MainCamera")->GetComponent<Camera>()->background);

  auto& sky = s.world.CreateObject("sky").AddComponent<Sky>();
  sky.material.color = Color::Hex(0x3f8ee8);
  sky.material.SetFloat("_HorizonR", 0.9f);
  sky.material.SetFloat("_HorizonG", 0.8f);
  sky.material.SetFloat("_HorizonB", 0.7f);
  s.Build();
  EXPECT_TRUE(s.frame.sky.gradient);
  EXPECT_EQ(s.frame.sky.zenith, sky.material.color);
  EXPECT_EQ(s.frame.sky.horizon, (Color{0.9f, 0.8f, 0.7f, 1}));

  // A cycling sky turns its hue with time and keeps its brightness.
  sky.material.SetFloat("_HueSpeed", 0.25f);
  s.world.StepSeconds(1);  // a quarter turn
  s.Build();
  const Color turned = s.frame.sky.zenith;
  auto luma = [](Color c) { return c.r + c.g + c.b; };
  EXPECT_GT(std::fabs(turned.b - sky.material.color.b) + std::fabs(turned.r - sky.material.color.r), 0.2f);
  EXPECT_NEAR(luma(turned), luma(sky.material.color), 0.1f);
}

TEST(FrameBuilderTest, TheProjectionPutsPointsWhereTheCameraSaysTheyAre) {
  Scene s;
  GameObject& camera = *s.world.FindWithTag("MainCamera");
  camera.SetLocalPosition({1, 7, -8});
  camera.SetLocalRotation(Quat::LookRotation(Vec3{0, 0, 9} - camera.localPosition()));
  s.world.screen() = {540, 960};
  s.Build();
  const Mat4& vp = s.frame.camera.viewProjection;
  const Camera& c = *camera.GetComponent<Camera>();
  for (Vec3 p : {Vec3{0, 0, 9}, Vec3{2, 1, 20}, Vec3{-3, 0, 4}, Vec3{1.5f, 3, 30}}) {
    float clip[4];
    for (int row = 0; row < 4; ++row) {
      clip[row] = vp.at(row, 0) * p.x + vp.at(row, 1) * p.y + vp.at(row, 2) * p.z + vp.at(row, 3);
    }
    const Vec3 viewport = c.WorldToViewportPoint(p);
    EXPECT_NEAR(clip[0] / clip[3] * 0.5f + 0.5f, viewport.x, 1e-4f);
    EXPECT_NEAR(clip[1] / clip[3] * 0.5f + 0.5f, viewport.y, 1e-4f);
    EXPECT_NEAR(clip[3], viewport.z, 1e-3f) << "w is the depth in front of the camera";
  }
}

TEST(FrameBuilderTest, AFrameBetweenTwoStepsDrawsWhatMovedPartWayAndWhatJumpedWhereItIs) {
  // A box stood at x = 0 for a while; then, before the last step, the row did this to it. The
  // frame is drawn `blend` of the way from that step toward the next.
  struct Case {
    const char* what;
    std::function<GameObject&(Scene&, GameObject& box)> act;
    float blend, x;
  };
  auto moveTo = [](float x) {
    return [x](Scene&, GameObject& box) -> GameObject& {
      box.SetLocalPosition({x, 0, 20});
      return box;
    };
  };
  const Case cases[] = {
      {"moved: halfway", moveTo(2), 0.5f, 1},
      {"moved: at the step before", moveTo(2), 0, 0},
      {"moved: at the last step", moveTo(2), 1, 2},
      {"moved through a parent",
       [](Scene& s, GameObject& box) -> GameObject& {
         GameObject& parent = s.world.CreateObject("parent");
         box.SetParent(&parent);
         s.world.Step();
         parent.SetLocalPosition({2, 0, 0});
         return box;
       },
       0.25f, 0.5f},
      {"spawned in the step",
       [](Scene& s, GameObject& box) -> GameObject& {
         s.world.DestroyNow(box);
         return s.Mesh(mesh::kBox, {2, 0, 20}).gameObject();
       },
       0.5f, 2},
      {"taken from a pool",
       [](Scene&, GameObject& box) -> GameObject& {
         box.SetActive(false);
         box.SetLocalPosition({2, 0, 20});
         box.SetActive(true);
         return box;
       },
       0.5f, 2},
      {"told to snap",
       [](Scene&, GameObject& box) -> GameObject& {
         box.SetLocalPosition({2, 0, 20});
         box.SnapDrawn();
         return box;
       },
       0.5f, 2},
      {"jumped farther than anything runs", moveTo(5), 0.5f, 5},
      {"moved a step earlier",
       [](Scene& s, GameObject& box) -> GameObject& {
         box.SetLocalPosition({2, 0, 20});
         s.world.Step();
         return box;
       },
       0.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    GameObject* box = &s.Mesh(mesh::kBox, {0, 0, 20}).gameObject();
    s.world.StepFrames(2);
    box = &c.act(s, *box);
    s.world.Step();
    s.builder.Build(s.world, 540, 960, nullptr, s.frame, c.blend);
    ASSERT_EQ(s.frame.batches.instanceCount(), 1u);
    EXPECT_NEAR(s.frame.batches.Instances(s.frame.batches.batches()[0])[0].model[3], c.x, 1e-5f);
    EXPECT_FLOAT_EQ(box->position().x, c.x == 5 ? 5 : 2) << "the game sees only the step";
  }

  // The camera is drawn between steps too, and so is a turn.
  Scene s;
  GameObject& camera = *s.world.FindWithTag("MainCamera");
  s.world.Step();
  camera.SetLocalPosition({2, 0, 0});
  camera.SetLocalEulerAngles({0, 90, 0});
  s.world.Step();
  s.builder.Build(s.world, 540, 960, nullptr, s.frame, 0.5f);
  EXPECT_NEAR(s.frame.camera.position.x, 1, 1e-5f);
  EXPECT_NEAR(Angle(Quat::Euler({0, 45, 0}), Quat::LookRotation(s.frame.camera.forward)), 0, 0.1f);

  // A particle goes back along its last step's move; one just born stays where it was born.
  Scene p;
  GameObject& emitter = p.world.CreateObject("sparks");
  emitter.SetLocalPosition({0, 0, 10});
  auto& sparks = emitter.AddComponent<ParticleEffect>();
  sparks.burstCount = 1;
  sparks.duration = 0;
  sparks.spread = 0;
  sparks.speed = 6;
  p.world.Step();
  sparks.Play();  // the burst comes out at once
  ASSERT_EQ(sparks.particles().size(), 1u);
  const float dt = p.world.time().delta;
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step == 0 ? "just born" : "moved");
    const Vec3 at = sparks.particles()[0].position;
    p.builder.Build(p.world, 540, 960, nullptr, p.frame, 0.5f);
    ASSERT_EQ(p.frame.particles.size(), 1u);
    EXPECT_NEAR(p.frame.particles[0].y, at.y - (step == 0 ? 0 : 0.5f * 6 * dt), 1e-5f);
    p.world.Step();
  }
}

TEST(FrameBuilderTest, WorldLabelsShowTheNearestOfAPileTheReadableOnesAndNeverMirrored) {
  static const std::optional<FontAtlas> font = LoadFontAtlas(kDefaultFontPath);
  ASSERT_TRUE(font.has_value());
  // Labels in front of a camera at the origin looking down the course; each is told apart by
  // its red. Which are drawn, and how opaque (0: left out).
  struct Label {
    Vec3 at;
    float size;
    int alpha;  // 255 whole, -1 partly faded, 0 left out
  };
  struct Case {
    const char* what;
    std::vector<Label> labels;
    float panel = 0;  // the alpha of a screen panel over the middle of the screen (0: none)
  };
  const Case cases[] = {
      {"a row seen end on: its front one",
       {{{0, 0, 12}, 0.5f, 0}, {{0, 0, 6}, 0.5f, 255}, {{0, 0, 9}, 0.5f, 0}}},
      {"side by side: both", {{{-2, 1, 8}, 0.5f, 255}, {{2, 1, 8}, 0.5f, 255}}},
      {"a row seen from close by: spread apart", {{{0, 1.5f, 4}, 0.5f, 255}, {{0, -1, 4.5f}, 0.5f, 255}}},
      {"too small to read", {{{0, 1, 80}, 0.5f, 0}}},
      {"barely readable: faded", {{{0, 1, 25}, 0.5f, -1}}},
      {"under an opaque panel", {{{0, 0, 8}, 0.5f, 0}}, 0.9f},
      {"under a light shade", {{{0, 0, 8}, 0.5f, 255}}, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      GameObject& o = s.world.CreateObject("label");
      o.SetLocalPosition(c.labels[i].at);
      auto& t = o.AddComponent<TextLabel>();
      t.text = "25";
      t.fontSize = c.labels[i].size;
      t.color = {static_cast<float>(i + 1) / 10, 1, 1, 1};
    }
    if (c.panel > 0) {
      GameObject& canvas = s.world.CreateObject("canvas");
      canvas.AddComponent<Canvas>();
      GameObject& panel = s.world.CreateObject("panel", &canvas);
      UiRect::Of(panel).sizeDelta = {400, 400};
      panel.AddComponent<UiImage>().color = {0, 0, 0, c.panel};
    }
    s.builder.Build(s.world, 540, 960, &*font, s.frame);
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      const auto red = ToBytes({static_cast<float>(i + 1) / 10, 0, 0, 0})[0];
      int alpha = 0;
      for (const QuadVertex& v : s.frame.worldText.vertices) {
        if (v.color[0] == red) alpha = v.color[3];
      }
      if (c.labels[i].alpha < 0) {
        EXPECT_GT(alpha, 0) << "label " << i;
        EXPECT_LT(alpha, 255) << "label " << i;
      } else {
        EXPECT_EQ(alpha, c.labels[i].alpha) << "label " << i;
      }
    }
  }

  // "12" reads left to right from either side of its face.
  for (float cameraZ : {-4.0f, 16.0f}) {
    SCOPED_TRACE(cameraZ);
    Scene s;
    GameObject& camera = *s.world.FindWithTag("MainCamera");
    camera.SetLocalPosition({0, 1, cameraZ});
    camera.SetLocalRotation(Quat::LookRotation({0, 0, 6 - cameraZ}));
    GameObject& o = s.world.CreateObject("label");
    o.SetLocalPosition({0, 1, 6});
    o.AddComponent<TextLabel>().text = "12";
    s.builder.Build(s.world, 540, 960, &*font, s.frame);
    const auto& v = s.frame.worldText.vertices;
    ASSERT_EQ(v.size(), 8u);
    const Vec3 right = camera.right();
    EXPECT_LT(Dot(Vec3{v[0].x, v[0].y, v[0].z}, right), Dot(Vec3{v[4].x, v[4].y, v[4].z}, right));
  }
}

// Everything a frame draws, the walked batches and the settled runs alike, as (key, instance
// bytes) sorted, a mesh's forms counted as the mesh; blanked settled instances (a zero transform)
// draw nothing and are left out.
std::vector<std::pair<std::uint64_t, std::string>> Drawn(const Scene& s) {
  std::vector<std::pair<std::uint64_t, std::string>> out;
  auto add = [&](std::uint32_t key, std::span<const InstanceData> instances) {
    BatchKey k = s.builder.keys().Get(key);
    if (const int of = s.builder.meshes()[k.mesh].of; of >= 0) k.mesh = static_cast<std::uint16_t>(of);
    for (const InstanceData& in : instances) {
      if (std::all_of(in.model.begin(), in.model.end(), [](float v) { return v == 0; })) continue;
      out.emplace_back(k.Packed(), std::string(reinterpret_cast<const char*>(&in), sizeof in));
    }
  };
  for (const Batch& b : s.frame.batches.batches()) add(b.key, s.frame.batches.Instances(b));
  for (const Batch& b : s.frame.still) {
    add(b.key, std::span(s.builder.still()[b.key].instances).subspan(b.first, b.count));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The draw calls of the meshes: walked batches plus settled runs.
std::size_t Calls(const Scene& s) { return s.Batches() + s.frame.still.size(); }

// The triangles of those draws.
long long Triangles(const Scene& s) {
  long long n = 0;
  auto add = [&](const Batch& b) {
    n += static_cast<long long>(b.count) * s.builder.meshes()[s.builder.keys().Get(b.key).mesh].triangles;
  };
  for (const Batch& b : s.frame.batches.batches()) add(b);
  for (const Batch& b : s.frame.still) add(b);
  return n;
}

TEST(FrameBuilderTest, SettledThingsAreDrawnAsTheWalkDrawsThemFromListsGatheredOnce) {
  // A road, a drum, prints in view in two looks and a few mirrored, a row of prints past the far
  // plane (two whole chunks of the lists), a see-through piece and a standing box that casts a
  // shadow: the last two are settled too but walked as usual.
  auto build = [](Scene& s, bool settle) {
    s.Mesh(mesh::kRoad, {0, -0.5f, 20}, {6, 1, 40}).gameObject().SetTag("Ground");
    s.Mesh(mesh::kDrum, {0, 1, 4}, {2, 1.6f, 1.6f});
    std::vector<GameObject*> settled;
    for (int i = 0; i < 320 + 128 + 5; ++i) {
      const bool far = i >= 320 && i < 448, mirrored = i >= 448;
      const float t = far ? 70 : static_cast<float>(i % 320) / 320;
      const Vec3 scale{mirrored ? -0.4f : 0.4f, 0.4f, 0.4f};
      auto& r = s.Mesh(mesh::kPrint, {static_cast<float>(i % 7) * 0.5f - 1.5f, 0.02f, 6 + 30 * t}, scale,
                       i % 3 ? Color{t, 0.8f, 1, 1} : Color::Hex(0xffcc00));
      r.material.SetFloat("_Glossiness", t);
      settled.push_back(&r.gameObject());
    }
    settled.push_back(&s.Mesh(mesh::kBox, {1, 0.5f, 12}, Vec3::One(), {1, 1, 1, 0.5f}).gameObject());
    settled.push_back(&s.Mesh(mesh::kBox, {-1, 0.5f, 12}).gameObject());
    if (settle) {
      for (GameObject* o : settled) o->Settle();
    }
  };
  Scene walked, cached;
  build(walked, false);
  build(cached, true);
  walked.Build();
  cached.Build();
  cached.Build();  // the second frame draws from the lists alone

  EXPECT_TRUE(Drawn(cached) == Drawn(walked));
  EXPECT_EQ(Calls(cached), Calls(walked));
  // Lying flat and face up, a settled print leaves out the faces under it.
  EXPECT_LT(Triangles(cached), Triangles(walked));
  EXPECT_EQ(cached.frame.shadows.size(), walked.frame.shadows.size()) << "the standing box still casts";
  ASSERT_FALSE(cached.frame.still.empty());
  std::size_t inLists = 0;
  for (const StillBatch& b : cached.builder.still()) inLists += b.instances.size();
  EXPECT_EQ(inLists, 453u) << "the prints, not the see-through piece nor the shadow caster";
  EXPECT_EQ(cached.frame.culled, walked.frame.culled);
}

// A round thing drawn coarser the smaller it is on the screen: the full mesh near, fewer
// triangles step by step as it goes away (never more), the same instance whichever form, and a
// finer form on a screen with more pixels.
TEST(FrameBuilderTest, RoundThingsFarAwayAreDrawnInCoarserFormsBySizeOnTheScreen) {
  struct Drawn {
    int mesh, triangles;
    std::array<float, 12> model;
  };
  Scene s;
  GameObject& thing = s.Mesh(mesh::kBarrel, {}, Vec3::One() * 1.5f).gameObject();
  auto drawnAt = [&](float distance, int height) {
    thing.SetLocalPosition({0.5f, 0, distance});
    s.builder.Build(s.world, height * 9 / 16, height, nullptr, s.frame);
    EXPECT_EQ(s.Batches(), 1u);
    const Batch& b = s.frame.batches.batches()[0];
    const int m = s.builder.keys().Get(b.key).mesh;
    return Drawn{m, s.builder.meshes()[static_cast<std::size_t>(m)].triangles,
                 s.frame.batches.Instances(b)[0].model};
  };
  const int barrel = s.builder.MeshIndex(mesh::kBarrel);
  const MeshInfo& info = s.builder.meshes()[static_cast<std::size_t>(barrel)];
  ASSERT_GE(info.forms.size(), 2u);

  EXPECT_EQ(drawnAt(0.5f, 960).mesh, barrel) << "a camera inside it sees it whole";
  EXPECT_EQ(drawnAt(3, 960).mesh, barrel);
  EXPECT_EQ(drawnAt(600, 960).mesh, info.forms.back().mesh);
  std::vector<int> seen;
  int triangles = info.triangles, finerSomewhere = 0;
  for (float d = 3; d < 600; d *= 1.15f) {
    const Drawn small = drawnAt(d, 960), large = drawnAt(d, 2880);
    EXPECT_LE(small.triangles, triangles) << d;
    EXPECT_GE(large.triangles, small.triangles) << d;
    if (large.triangles > small.triangles) ++finerSomewhere;
    EXPECT_EQ(s.builder.meshes()[static_cast<std::size_t>(small.mesh)].of,
              small.mesh == barrel ? -1 : barrel);
    const Affine where = Affine::FromTrs({0.5f, 0, d}, Quat::Identity(), Vec3::One() * 1.5f);
    EXPECT_EQ(small.model, where.m) << "the same instance, only its mesh is coarser";
    triangles = small.triangles;
    if (std::find(seen.begin(), seen.end(), small.mesh) == seen.end()) seen.push_back(small.mesh);
  }
  EXPECT_EQ(seen.size(), info.forms.size() + 1) << "every form has its span of distances";
  EXPECT_GT(finerSomewhere, 0);

  // Each form holds up to its own size and no further.
  for (std::size_t i = 0; i < info.forms.size(); ++i) {
    const MeshInfo::Form& f = info.forms[i];
    EXPECT_EQ(MeshForm(info, barrel, f.maxPixels), f.mesh);
    EXPECT_EQ(MeshForm(info, barrel, f.maxPixels * 1.01f), i ? info.forms[i - 1].mesh : barrel);
  }
  // Flat-faced meshes have no coarser forms.
  const int box = s.builder.MeshIndex(mesh::kBox);
  EXPECT_EQ(MeshForm(s.builder.meshes()[static_cast<std::size_t>(box)], box, 0.1f), box);
}

// Settled, a thing lying flat and face up on the road leaves out its underside, but only where
// none of it can show from above: a pearl's rounded underside still rims it, and a standing or
// tilted thing keeps every face.
TEST(FrameBuilderTest, ASettledPrintLeavesOutOnlyTheFacesThatNeverShowFromAbove) {
  struct Case {
    const char* mesh;
    Vec3 scale, euler;
    bool topOnly;
  };
  const Case cases[] = {
      {mesh::kDiamond, {0.24f, 0.06f, 0.24f}, {0, 45, 0}, true},  // a print as the game presses it
      {mesh::kDiamond, {0.32f, 0.04f, 0.32f}, {0, 10, 0}, true},  // a flatter cut
      {mesh::kBox, {0.19f, 0.05f, 0.19f}, {0, 45, 0}, true},
      {mesh::kCylinder, {0.23f, 0.03f, 0.23f}, {0, 45, 0}, true},
      {mesh::kSphere, {0.24f, 0.06f, 0.24f}, {0, 45, 0}, false},   // its rim curves under
      {mesh::kDiamond, {0.18f, 0.09f, 0.18f}, {0, 45, 0}, false},  // tall: its underside slopes into view
      {mesh::kDiamond, {0.24f, 0.06f, 0.24f}, {30, 0, 0}, false},  // tilted
      {mesh::kDiamond, {0.24f, -0.06f, 0.24f}, {0, 0, 0}, false},  // upside down
      {mesh::kDiamond, {1, 1, 1}, {0, 0, 0}, false},               // standing (and casting a shadow)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mesh) + " " + std::to_string(c.scale.y) + " " + std::to_string(c.euler.x));
    Scene s;
    GameObject& o = s.Mesh(c.mesh, {0, 0.02f, 8}, c.scale).gameObject();
    o.SetLocalRotation(Quat::Euler(c.euler));
    o.Settle();
    s.Build();
    const int full = s.builder.MeshIndex(c.mesh);
    const int top = s.builder.meshes()[static_cast<std::size_t>(full)].topFaces;
    ASSERT_GE(top, 0);
    // A coarser form for far away counts as the whole mesh: it leaves out no side.
    const auto& forms = s.builder.meshes()[static_cast<std::size_t>(full)].forms;
    auto whole = [&](int mesh) {
      const bool form =
          std::any_of(forms.begin(), forms.end(), [&](const MeshInfo::Form& f) { return f.mesh == mesh; });
      return form ? full : mesh;
    };
    std::vector<int> meshes;
    for (const Batch& b : s.frame.still) meshes.push_back(whole(s.builder.keys().Get(b.key).mesh));
    for (const Batch& b : s.frame.batches.batches())
      meshes.push_back(whole(s.builder.keys().Get(b.key).mesh));
    EXPECT_EQ(meshes, std::vector<int>{c.topOnly ? top : full});
  }
}

TEST(FrameBuilderTest, WhatLeavesTheSettledStateIsDrawnAfreshAndASceneLoadStartsTheListsOver) {
  Scene s;
  auto print = [&](float z) -> GameObject& {
    return s.Mesh(mesh::kPrint, {0, 0.02f, z}, {0.4f, 0.4f, 0.4f}).gameObject();
  };
  GameObject& a = print(10);
  GameObject& b = print(11);
  GameObject& c = print(12);
  for (GameObject* o : {&a, &b, &c}) o->Settle();
  auto drawnZ = [&] {
    s.Build();
    std::vector<float> z;
    for (const auto& [key, bytes] : Drawn(s)) {
      InstanceData in;
      std::memcpy(&in, bytes.data(), sizeof in);
      z.push_back(in.model[11]);
    }
    std::sort(z.begin(), z.end());
    return z;
  };
  EXPECT_EQ(drawnZ(), (std::vector<float>{10, 11, 12}));

  a.SetPosition({0, 0.02f, 20});  // moved: drawn where it went, not where it was
  s.world.DestroyNow(b);
  EXPECT_FALSE(a.settled());
  EXPECT_EQ(drawnZ(), (std::vector<float>{12, 20}));
  a.Settle();
  EXPECT_EQ(drawnZ(), (std::vector<float>{12, 20}));
  EXPECT_EQ(s.Batches(), 0u) << "every print is drawn from the lists again";

  // A part switched on under a settled root shows: the root is walked again.
  GameObject& part = s.world.CreateObject("part");
  part.AddComponent<MeshRenderer>().mesh = mesh::kPrint;
  part.SetActive(false);
  part.SetParent(&c, false);
  c.Settle();
  part.SetActive(true);
  EXPECT_FALSE(c.settled());
  EXPECT_EQ(drawnZ(), (std::vector<float>{12, 12, 20}));
  // A renderer switched off on a settled root hides it.
  a.GetComponent<MeshRenderer>()->SetEnabled(false);
  EXPECT_FALSE(a.settled());
  EXPECT_EQ(drawnZ(), (std::vector<float>{12, 12}));

  // A scene load: only what the new scene settles is in the lists, and the renderer is told to
  // upload them from the start.
  s.world.RegisterScene("Next", [](World& w) {
    GameObject& camera = w.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>();
    GameObject& o = w.CreateObject("print");
    o.SetLocalPosition({0, 0.02f, 30});
    o.AddComponent<MeshRenderer>().mesh = mesh::kPrint;
    o.Settle();
  });
  s.builder.StillUploaded();
  s.world.LoadSceneNow("Next");
  EXPECT_EQ(drawnZ(), (std::vector<float>{30}));
  std::size_t inLists = 0;
  for (const StillBatch& batch : s.builder.still()) {
    inLists += batch.instances.size();
    EXPECT_EQ(batch.changedFrom, 0u);
  }
  EXPECT_EQ(inLists, 1u);
  EXPECT_EQ(s.world.unsettledRoots().size() + 1, s.world.roots().size());
}

}  // namespace
}  // namespace facet::gfx

namespace facet::gfx {
namespace {

// Everything a frame hands the renderer, with batch keys by what they say rather than by the
// builder's own numbers for them.
std::string FrameBytes(const FrameBuilder& builder, const FrameData& f) {
  std::string out;
  auto bytes = [&](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
  std::vector<std::pair<std::uint64_t, std::string>> batches;
  for (const Batch& b : f.batches.batches()) {
    std::string instances;
    for (const InstanceData& in : f.batches.Instances(b))
      instances.append(reinterpret_cast<const char*>(&in), sizeof in);
    batches.emplace_back(builder.keys().Get(b.key).Packed(), instances);
  }
  std::sort(batches.begin(), batches.end());
  for (const auto& [key, instances] : batches) {
    bytes(&key, sizeof key);
    out += instances;
  }
  bytes(f.shadows.data(), f.shadows.size() * sizeof(InstanceData));
  bytes(f.particles.data(), f.particles.size() * sizeof(ParticleInstance));
  bytes(f.worldText.vertices.data(), f.worldText.vertices.size() * sizeof(QuadVertex));
  bytes(f.screen.vertices.data(), f.screen.vertices.size() * sizeof(QuadVertex));
  bytes(&f.culled, sizeof f.culled);
  return out;
}

TEST(FrameBuilderTest, WhatTheBuilderKeepsFromFrameToFrameNeverOutlivesAChange) {
  static const std::optional<FontAtlas> font = LoadFontAtlas(kDefaultFontPath);
  ASSERT_TRUE(font.has_value());
  // A drum with a gem on it, a gate face, a gate number, and a heads-up panel with a score. Each
  // row changes one thing the builder keeps something of between frames; then the builder that
  // drew every frame and one drawing this world for the first time must hand over the same frame,
  // between two steps and at the last one.
  Scene s;
  GameObject& drum = s.Mesh(mesh::kDrum, {0, 1, 10}, {2, 1.6f, 1.6f}).gameObject();
  MeshRenderer& gem = s.Mesh(mesh::kDiamond, {0.5f, 0.6f, 0});
  gem.gameObject().SetParent(&drum, false);
  GameObject& gate = s.world.CreateObject("gate");
  gate.SetLocalPosition({1, 1, 14});
  auto& face = gate.AddComponent<SpriteRenderer>();
  face.color = Color::Hex(0x3d9bff);
  auto& number = gate.AddComponent<TextLabel>();
  number.text = "+5";
  GameObject& canvas = s.world.CreateObject("canvas");
  canvas.AddComponent<Canvas>();
  GameObject& panel = s.world.CreateObject("panel", &canvas);
  UiRect::Of(panel).AnchorAt({0.5f, 1}, {600, 160});
  panel.AddComponent<UiImage>().color = Color::Hex(0x202030);
  auto& score = panel.AddComponent<UiLabel>();
  score.text = "12";

  struct Row {
    const char* what;
    std::function<void()> change;
  };
  const Row rows[] = {
      {"nothing", [] {}},
      {"the drum rolls on",
       [&] {
         drum.SetLocalPosition({0.5f, 1, 11});
       }},
      {"the gem turns on the drum",
       [&] {
         gem.gameObject().SetLocalEulerAngles({0, 40, 0});
       }},
      {"the gem becomes another mesh", [&] { gem.mesh = mesh::kBox; }},
      {"the gem's colour fades",
       [&] {
         gem.material.color = {1, 0.5f, 0.2f, 0.4f};
       }},
      {"the gem is switched off", [&] { gem.SetEnabled(false); }},
      {"the drum gets a face",
       [&] {
         drum.AddComponent<SpriteRenderer>().size = {3, 3};
       }},
      {"the gate is hidden", [&] { gate.SetActive(false); }},
      {"the gate shows again, moved",
       [&] {
         gate.SetActive(true);
         gate.SetLocalPosition({-1, 1, 13});
       }},
      {"the gate's number changes", [&] { number.text = "+12"; }},
      {"the gate's number turns red", [&] { number.color = Color::Hex(0xff3030); }},
      {"the score changes", [&] { score.text = "13"; }},
      {"the score grows", [&] { score.fontSize = 72; }},
      {"the panel slides down",
       [&] {
         UiRect::Of(panel).SetAnchoredPosition({0, -40});
       }},
      {"the panel is pressed small",
       [&] {
         panel.SetLocalScale({0.9f, 0.9f, 1});
       }},
      {"the drum is gone and another object takes its place",
       [&] {
         s.world.DestroyNow(drum);
         s.Mesh(mesh::kSphere, {0, 1, 12});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.change();
    s.world.Step();
    for (float blend : {0.5f, 1.0f}) {
      s.builder.Build(s.world, 540, 960, &*font, s.frame, blend);
      FrameBuilder fresh;
      FrameData first;
      fresh.Build(s.world, 540, 960, &*font, first, blend);
      EXPECT_TRUE(FrameBytes(s.builder, s.frame) == FrameBytes(fresh, first)) << "at blend " << blend;
      EXPECT_FALSE(s.frame.screen.vertices.empty());
    }
  }
}

}  // namespace
}  // namespace facet::gfx

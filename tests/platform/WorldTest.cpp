// The engine contract every game component trusts: lifecycle order, activeness, spawning,
// destroying, handles, scene loads and timed sequences.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Camera.h"
#include "platform/World.h"
#include "support/SceneFixture.h"

namespace facet {
namespace {

using test::Recorder;

// Tells the recorder every step it is given, under its object's name.
class Probe : public Component {
 public:
  explicit Probe(Recorder& r) : rec(r) {}
  Recorder& rec;
  int field = 0;
  std::function<void()> onUpdate;

  std::string Name() const { return gameObject().name(); }
  void OnCreate() override { rec(Name() + ".create"); }
  void OnStart() override { rec(Name() + ".start field=" + std::to_string(field)); }
  void OnUpdate() override {
    rec(Name() + ".update");
    if (onUpdate) onUpdate();
  }
  void OnLateUpdate() override { rec(Name() + ".late"); }
  void OnEnable() override { rec(Name() + ".enable"); }
  void OnDisable() override { rec(Name() + ".disable"); }
  void OnDestroy() override { rec(Name() + ".destroy"); }
};

class WorldTest : public test::SceneFixture {
 protected:
  Template ProbeTemplate(std::string name, bool active = true) {
    return {name, [this, active](GameObject& root) {
              root.AddComponent<Probe>(rec);
              root.SetActive(active);
            }};
  }
};

using Lines = std::vector<std::string>;

TEST_F(WorldTest, SceneObjectsAreCreatedAfterTheBuildThenStartedBeforeTheirFirstFrame) {
  world.RegisterScene("S", [this](World& w) {
    w.CreateObject("a").AddComponent<Probe>(rec);
    rec("built a");
    w.CreateObject("b").AddComponent<Probe>(rec);
  });
  world.LoadSceneNow("S");
  EXPECT_EQ(rec.lines, (Lines{"built a", "a.create", "a.enable", "b.create", "b.enable"}));
  rec.Clear();
  Step();
  EXPECT_EQ(rec.lines,
            (Lines{"a.start field=0", "b.start field=0", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(WorldTest, CopySpawnedMidFrameIsCreatedDuringTheSpawnAndStartsNextFrame) {
  GameObject& a = world.CreateObject("a");
  Probe& pa = a.AddComponent<Probe>(rec);
  Template copy = ProbeTemplate("c");
  pa.onUpdate = [&] {
    GameObject& c = world.Spawn(copy, Vec3{1, 2, 3});
    rec("spawned");
    c.GetComponent<Probe>()->field = 7;  // set between creation and start
    pa.onUpdate = nullptr;
  };
  rec.Clear();
  Step();
  EXPECT_EQ(rec.lines, (Lines{"a.start field=0", "a.update", "c.create", "c.enable", "spawned", "a.late"}));
  rec.Clear();
  Step();
  EXPECT_EQ(rec.lines, (Lines{"c.start field=7", "a.update", "c.update", "a.late", "c.late"}));
  EXPECT_EQ(world.FindByName("c")->position(), (Vec3{1, 2, 3}));
}

// Plain components leave the frame's lists after one frame; the order of the rest holds.
TEST_F(WorldTest, ComponentsWithoutFrameStepsDropOutWithoutDisturbingTheOrder) {
  struct LateOnly : Component {
    Recorder* rec;
    explicit LateOnly(Recorder& r) : rec(&r) {}
    void OnLateUpdate() override { (*rec)("lateonly.late"); }
  };
  struct Plain : Component {};
  world.CreateObject("a").AddComponent<Probe>(rec);
  for (int i = 0; i < 3; ++i) world.CreateObject("plain").AddComponent<Plain>();
  world.CreateObject("l").AddComponent<LateOnly>(rec);
  world.CreateObject("b").AddComponent<Probe>(rec);
  Step();
  rec.Clear();
  Step(2);
  Lines frame = {"a.update", "b.update", "a.late", "lateonly.late", "b.late"};
  Lines two = frame;
  two.insert(two.end(), frame.begin(), frame.end());
  EXPECT_EQ(rec.lines, two);
}

TEST_F(WorldTest, CopySpawnedInactiveIsCreatedWhenFirstActivated) {
  GameObject& c = world.Spawn(ProbeTemplate("c", false), Vec3{});
  Step(2);
  EXPECT_TRUE(rec.lines.empty());
  c.SetActive(true);
  EXPECT_EQ(rec.lines, (Lines{"c.create", "c.enable"}));
  rec.Clear();
  Step();
  EXPECT_EQ(rec.lines, (Lines{"c.start field=0", "c.update", "c.late"}));
}

TEST_F(WorldTest, ActivenessFollowsEveryAncestor) {
  GameObject& root = world.CreateObject("root");
  GameObject& mid = world.CreateObject("mid", &root);
  GameObject& leaf = world.CreateObject("leaf", &mid);
  leaf.AddComponent<Probe>(rec);
  Step();
  rec.Clear();

  root.SetActive(false);
  EXPECT_FALSE(leaf.activeInHierarchy());
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_EQ(rec.lines, (Lines{"leaf.disable"}));
  rec.Clear();
  Step();
  EXPECT_TRUE(rec.lines.empty()) << "an inactive branch gets no frames";

  mid.SetActive(false);
  root.SetActive(true);
  EXPECT_FALSE(leaf.activeInHierarchy()) << "mid is still inactive";
  mid.SetActive(true);
  EXPECT_EQ(rec.lines, (Lines{"leaf.enable"}));

  // Moving under an inactive parent deactivates too.
  GameObject& off = world.CreateObject("off");
  off.SetActive(false);
  rec.Clear();
  leaf.SetParent(&off);
  EXPECT_EQ(rec.lines, (Lines{"leaf.disable"}));
}

TEST_F(WorldTest, DisabledComponentGetsNoFramesAndStartsWhenEnabled) {
  Probe& p = world.CreateObject("p").AddComponent<Probe>(rec);
  p.SetEnabled(false);
  rec.Clear();
  Step();
  EXPECT_TRUE(rec.lines.empty());
  p.SetEnabled(true);
  Step();
  EXPECT_EQ(rec.lines, (Lines{"p.enable", "p.start field=0", "p.update", "p.late"}));
}

// Components switched off drop out of the frame, and come back in creation order: in the
// frame under way when their place is still ahead, from the next frame when it has passed.
TEST_F(WorldTest, SwitchedOffComponentsComeBackInCreationOrder) {
  Probe& a = world.CreateObject("a").AddComponent<Probe>(rec);
  GameObject& b = world.CreateObject("b");
  b.AddComponent<Probe>(rec);
  Probe& c = world.CreateObject("c").AddComponent<Probe>(rec);
  GameObject& d = world.CreateObject("d");
  d.AddComponent<Probe>(rec);
  GameObject& e = world.CreateObject("e");
  e.AddComponent<Probe>(rec);
  e.SetActive(false);  // before its first frame: it has not started
  Step();
  b.SetActive(false);
  d.SetActive(false);
  Step(2);
  rec.Clear();
  a.onUpdate = [&] { d.SetActive(true); };  // d's place is ahead of a's
  c.onUpdate = [&] {
    b.SetActive(true);  // b's place is behind c's
    e.SetActive(true);
  };
  Step();
  EXPECT_EQ(rec.lines, (Lines{"a.update", "d.enable", "c.update", "b.enable", "e.enable", "d.update",
                              "a.late", "b.late", "c.late", "d.late"}));
  a.onUpdate = c.onUpdate = nullptr;
  rec.Clear();
  Step();
  EXPECT_EQ(rec.lines, (Lines{"e.start field=0", "a.update", "b.update", "c.update", "d.update", "e.update",
                              "a.late", "b.late", "c.late", "d.late", "e.late"}));
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrameUnlessAskedAtOnce) {
  GameObject& a = world.CreateObject("a");
  GameObject& child = world.CreateObject("child", &a);
  Probe& pa = a.AddComponent<Probe>(rec);
  Ref<GameObject> ha(&a), hchild(&child);
  pa.onUpdate = [&] {
    world.Destroy(a);
    EXPECT_TRUE(ha) << "still there until the frame ends";
  };
  rec.Clear();
  Step();
  EXPECT_EQ(rec.lines, (Lines{"a.start field=0", "a.update", "a.late", "a.destroy"}));
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hchild) << "children go with their parent";
  EXPECT_EQ(ha.get(), nullptr);

  GameObject& b = world.CreateObject("b");
  Ref<GameObject> hb(&b);
  world.DestroyNow(b);
  EXPECT_FALSE(hb);
  EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(WorldTest, HandleOfAReusedSlotStaysDead) {
  GameObject& a = world.CreateObject("a");
  Ref<GameObject> old(&a);
  world.DestroyNow(a);
  GameObject& b = world.CreateObject("b");  // likely takes the same slot
  EXPECT_FALSE(old);
  EXPECT_TRUE(Ref<GameObject>(&b));
}

TEST_F(WorldTest, ReachingThroughADeadHandleAsserts) {
  static int asserts = 0;
  asserts = 0;
  AssertHandler previous = SetAssertHandler([](const char*, const char*, int) { ++asserts; });
  GameObject& a = world.CreateObject("a");
  Ref<Probe> probe(&a.AddComponent<Probe>(rec));
  world.DestroyNow(a);
  [[maybe_unused]] Probe* p = probe.operator->();
  SetAssertHandler(previous);
#ifndef NDEBUG
  EXPECT_EQ(asserts, 1);
#endif
  EXPECT_EQ(p, nullptr);
}

TEST_F(WorldTest, SceneLoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
  int builds = 0;
  world.RegisterScene("Main", [&](World& w) {
    ++builds;
    w.CreateObject("level").AddComponent<Probe>(rec);
  });
  world.LoadSceneNow("Main");
  GameObject& keeper = world.CreateObject("keeper");
  keeper.SetSurvivesLoads(true);
  Ref<GameObject> level(world.FindByName("level")), kept(&keeper);
  Probe& p = keeper.AddComponent<Probe>(rec);
  p.onUpdate = [&] {
    world.ReloadScene();
    EXPECT_TRUE(level) << "the load waits for the end of the frame";
    p.onUpdate = nullptr;
  };
  const std::uint64_t loads = world.scenesLoaded();
  rec.Clear();
  Step();
  // The frame that loaded the scene is drawn next: its objects have started by then, and the
  // next frame goes straight to their per-frame steps.
  EXPECT_EQ(rec.lines, (Lines{"level.start field=0", "keeper.start field=0", "level.update", "keeper.update",
                              "level.late", "keeper.late", "level.destroy", "level.create", "level.enable",
                              "level.start field=0"}));
  rec.Clear();
  Step();
  EXPECT_EQ(rec.lines, (Lines{"keeper.update", "level.update", "keeper.late", "level.late"}));
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(level);
  EXPECT_TRUE(kept);
  EXPECT_NE(world.FindByName("level"), nullptr);
  EXPECT_EQ(world.sceneName(), "Main");
  // A frame loop tells a load by the count; a scene that is not there loads nothing.
  EXPECT_EQ(world.scenesLoaded(), loads + 1);
  world.LoadSceneNow("Nowhere");
  EXPECT_EQ(world.scenesLoaded(), loads + 1);
  EXPECT_EQ(world.sceneName(), "Main");
}

// A kind of its own (final, so searches compare types) beside one with kinds below it (a cast).
class Mark final : public Component {
 public:
  int field = 0;
};
class LoudProbe : public Probe {
 public:
  using Probe::Probe;
};

TEST_F(WorldTest, QueriesFindComponentsTagsAncestorsAndChildren) {
  GameObject& root = world.CreateObject("root");
  root.AddComponent<Probe>(rec).field = 1;
  GameObject& a = world.CreateObject("a", &root);
  GameObject& b = world.CreateObject("b", &a);
  b.SetTag("Player");
  b.AddComponent<Probe>(rec).field = 2;
  GameObject& hidden = world.CreateObject("hidden", &root);
  hidden.AddComponent<Probe>(rec).field = 3;
  hidden.SetActive(false);

  EXPECT_EQ(world.FindAll<Probe>().size(), 2u);
  EXPECT_EQ(world.FindAll<Probe>(true).size(), 3u);
  EXPECT_EQ(world.FindWithTag("Player"), &b);
  EXPECT_EQ(a.GetComponentInParent<Probe>()->field, 1) << "nearest ancestor with one";
  EXPECT_EQ(b.GetComponentInParent<Probe>()->field, 2) << "self first";
  EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 2u);
  EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 3u);
  EXPECT_EQ(root.FindChild("hidden"), &hidden);
  // Scene order for either kind of search, a derived kind counting as its base.
  GameObject& later = world.CreateObject("later");
  later.AddComponent<Mark>().field = 2;
  a.AddComponent<Mark>().field = 1;
  a.AddComponent<LoudProbe>(rec).field = 4;
  hidden.AddComponent<Mark>().field = 9;
  std::vector<int> marks, probes;
  for (const Mark* m : world.FindAll<Mark>()) marks.push_back(m->field);
  for (const Probe* p : world.FindAll<Probe>()) probes.push_back(p->field);
  EXPECT_EQ(marks, (std::vector<int>{1, 2}));
  EXPECT_EQ(probes, (std::vector<int>{1, 4, 2}));
  EXPECT_EQ(world.Find<Mark>()->field, 1);
  EXPECT_EQ(world.Find<Mark>(true)->field, 1);
  EXPECT_EQ(world.FindAll<Mark>(true).size(), 3u);
}

// The main camera is the first tagged one in scene order, else the first enabled one; scene
// order is the walk of the tree, not the order the cameras were made in.
TEST_F(WorldTest, MainCameraIsTheFirstTaggedThenTheFirstEnabledInSceneOrder) {
  EXPECT_EQ(world.mainCamera(), nullptr);
  GameObject& rig = world.CreateObject("rig");
  GameObject& late = world.CreateObject("late");
  Camera& lateCamera = late.AddComponent<Camera>();
  GameObject& early = world.CreateObject("early", &rig);  // made later, walked first
  Camera& earlyCamera = early.AddComponent<Camera>();
  EXPECT_EQ(world.mainCamera(), &earlyCamera);

  late.SetTag("MainCamera");
  EXPECT_EQ(world.mainCamera(), &lateCamera) << "a tag beats scene order";
  GameObject& second = world.CreateObject("second", &rig);
  second.SetTag("MainCamera");
  Camera& secondCamera = second.AddComponent<Camera>();
  EXPECT_EQ(world.mainCamera(), &secondCamera) << "of two tagged, the first in scene order";

  second.SetActive(false);
  EXPECT_EQ(world.mainCamera(), &lateCamera) << "an inactive camera is left out";
  lateCamera.SetEnabled(false);
  EXPECT_EQ(world.mainCamera(), &earlyCamera) << "so is a disabled one";
  world.DestroyNow(rig);
  EXPECT_EQ(world.mainCamera(), nullptr) << "a destroyed camera leaves the list";
  lateCamera.SetEnabled(true);
  EXPECT_EQ(world.mainCamera(), &lateCamera);
}

TEST_F(WorldTest, WorldTransformComposesParentsAndReparentingKeepsTheWorldPose) {
  GameObject& parent = world.CreateObject("parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale({2, 2, 2});
  GameObject& child = world.CreateObject("child", &parent);
  child.SetLocalPosition({0, 0, 1});
  Vec3 p = child.position();
  EXPECT_NEAR(p.x, 12, 1e-5f);  // +z turned 90 about y is +x, scaled by 2
  EXPECT_NEAR(p.z, 0, 1e-5f);
  EXPECT_NEAR(child.InverseTransformPoint(p).z, 0, 1e-5f);

  child.SetParent(nullptr, true);
  EXPECT_NEAR(child.position().x, 12, 1e-5f);
  EXPECT_NEAR(child.lossyScale().x, 2, 1e-5f);
  child.SetParent(&parent, true);
  EXPECT_NEAR(child.localPosition().z, 1, 1e-5f);

  parent.SetPosition({0, 5, 0});
  EXPECT_NEAR(child.position().y, 5, 1e-5f) << "children follow a moved parent";
}

// ---- Timed sequences ---------------------------------------------------------------------

class Sequencer : public Component {
 public:
  std::vector<std::uint64_t> frames;  // frame number at each step of the sequence

  Sequence Chain(int steps, float each) {
    for (int i = 0; i < steps; ++i) {
      co_await Wait{each};
      frames.push_back(world().time().frame);
    }
  }
  Sequence EveryFrame() {
    for (;;) {
      co_await NextFrame{};
      frames.push_back(world().time().frame);
    }
  }
};

TEST_F(WorldTest, WaitsCountFramesAndPassOvershootOn) {
  auto& s = world.CreateObject("s").AddComponent<Sequencer>();
  // 0.25 s is 15 frames; 0.11 s is 6.6 frames, so each wait overshoots a little.
  s.Run(s.Chain(4, 0.25f));
  Step(70);
  ASSERT_EQ(s.frames.size(), 4u);
  EXPECT_EQ(s.frames.back() + 1, 60u) << "four quarter-seconds end on the 60th frame";

  s.frames.clear();
  std::uint64_t start = world.time().frame;
  s.Run(s.Chain(10, 0.11f));
  Step(80);
  ASSERT_EQ(s.frames.size(), 10u);
  EXPECT_EQ(s.frames.back() + 1 - start, 66u) << "ten waits of 0.11 s take 1.1 s, not 70 frames";
}

TEST_F(WorldTest, SequenceRunsAtOnceUpToItsFirstWaitAndWaitUntilChecksEachFrame) {
  auto& s = world.CreateObject("s").AddComponent<Sequencer>();
  bool go = false;
  int after = 0;
  struct Local {
    static Sequence Gate(const bool* flag, int* count) {
      ++*count;
      co_await WaitUntil{*flag};
      ++*count;
    }
  };
  s.Run(Local::Gate(&go, &after));
  EXPECT_EQ(after, 1);
  Step(3);
  EXPECT_EQ(after, 1);
  go = true;
  Step();
  EXPECT_EQ(after, 2);
  EXPECT_EQ(world.sequences().Count(), 0u);
}

// The sequence owns what its wait reads (a shared pointer in its frame, as a service's callback
// shares it): under AddressSanitizer neither a wait that comes true nor a sequence stopped
// mid-wait touches freed memory.
TEST_F(WorldTest, AWaitOnWhatTheSequenceOwnsIsSafeWhenItComesTrueAndWhenStopped) {
  struct Counter {
    int value = 0;
  };
  struct Local {
    static Sequence Watch(std::shared_ptr<Counter> counter, std::shared_ptr<bool> done) {
      co_await WaitUntil{*counter, [](const Counter& c) { return c.value >= 3; }};
      *done = true;
    }
  };
  auto& s = world.CreateObject("s").AddComponent<Sequencer>();
  auto counter = std::make_shared<Counter>();
  auto done = std::make_shared<bool>(false);
  s.Run(Local::Watch(counter, done));
  SequenceId stopped = s.Run(Local::Watch(std::make_shared<Counter>(), std::make_shared<bool>(false)));
  Step(2);
  world.sequences().Stop(stopped);
  counter->value = 3;
  Step();
  EXPECT_TRUE(*done);
  EXPECT_EQ(counter.use_count(), 1) << "the finished sequence let go of its copy";
  EXPECT_EQ(world.sequences().Count(), 0u);
}

TEST_F(WorldTest, DeactivatingTheObjectStopsItsSequencesForGood) {
  GameObject& parent = world.CreateObject("parent");
  auto& s = world.CreateObject("s", &parent).AddComponent<Sequencer>();
  s.Run(s.EveryFrame());
  Step(2);
  EXPECT_EQ(s.frames.size(), 2u);
  parent.SetActive(false);
  parent.SetActive(true);
  Step(5);
  EXPECT_EQ(s.frames.size(), 2u) << "reactivation does not revive a stopped sequence";
  EXPECT_EQ(world.sequences().Count(), 0u);
}

TEST_F(WorldTest, SequenceThatDestroysItsOwnObjectEndsSafely) {
  GameObject& o = world.CreateObject("o");
  auto& s = o.AddComponent<Sequencer>();
  struct Local {
    static Sequence Suicide(World* w, GameObject* self) {
      co_await Wait{0.1f};
      self->SetActive(false);  // stops this very sequence; the frame is freed later
      w->Destroy(*self);
    }
  };
  s.Run(Local::Suicide(&world, &o));
  Step(10);
  EXPECT_EQ(world.objectCount(), 0u);
  EXPECT_EQ(world.sequences().Count(), 0u);
}

// ---- Input -------------------------------------------------------------------------------

TEST_F(WorldTest, TapShorterThanAFrameStillGivesADownFrameAndAnUpFrame) {
  world.input().QueuePointerDown({100, 200});
  world.input().QueuePointerUp({100, 200});
  Step();
  EXPECT_TRUE(world.input().PointerDown());
  EXPECT_TRUE(world.input().PointerHeld());
  EXPECT_FALSE(world.input().PointerUp());
  Step();
  EXPECT_TRUE(world.input().PointerUp());
  EXPECT_FALSE(world.input().PointerHeld());
  Step();
  EXPECT_FALSE(world.input().PointerUp());

  // A press and the moves after it, queued within one frame: the press frame keeps the place
  // the finger went down, and the drag shows in the frame after.
  world.input().QueuePointerDown({100, 300});
  world.input().QueuePointerMove({150, 300});
  world.input().QueuePointerMove({200, 300});
  Step();
  EXPECT_TRUE(world.input().PointerDown());
  EXPECT_EQ(world.input().PointerPosition().x, 100);
  Step();
  EXPECT_EQ(world.input().PointerPosition().x, 200);
  world.input().QueuePointerUp({200, 300});
  Step();

  Touch(0.25f, 0.5f);
  Step();
  EXPECT_NEAR(world.input().PointerViewport().x, 0.25f, 1e-6f);
  Drag(0.5f, 2);
  EXPECT_NEAR(world.input().PointerViewport().x, 0.75f, 1e-6f);
  EXPECT_TRUE(world.input().PointerHeld());
}

}  // namespace
}  // namespace facet

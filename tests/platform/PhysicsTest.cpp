// Physics through a real world: trigger pairs and who is told in what order, colliders switched
// off, deactivated and destroyed (also by a handler in the middle of a batch), ray casts, and
// rigid bodies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/RigidBody.h"
#include "support/SceneFixture.h"

namespace facet {
namespace {

using test::Recorder;
using Lines = std::vector<std::string>;

// Logs the trigger calls its object gets as "<object> enter <other object>" (with a label when
// one object carries several logs) and may act on them.
class TriggerLog : public Component {
 public:
  TriggerLog(Recorder& r, std::string l = "") : rec(r), label(std::move(l)) {}
  Recorder& rec;
  std::string label;
  std::function<void(Collider& other)> onEnter;

  std::string Who() const { return gameObject().name() + label; }
  void OnTriggerEnter(Collider& other) override {
    rec(Who() + " enter " + other.gameObject().name());
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override { rec(Who() + " exit " + other.gameObject().name()); }
};

class PhysicsTest : public test::SceneFixture {
 protected:
  Physics& physics() { return world.physics(); }

  // A unit box (or the given size) with a trigger log.
  GameObject& Box(const std::string& name, Vec3 position, bool trigger, Vec3 size = Vec3::One(),
                  GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.SetPosition(position);
    o.AddComponent<BoxCollider>(size).SetTrigger(trigger);
    o.AddComponent<TriggerLog>(rec);
    return o;
  }

  Lines StepLines(int frames = 1) {
    rec.Clear();
    Step(frames);
    return rec.lines;
  }
};

// ---- Trigger pairs -----------------------------------------------------------------------

TEST_F(PhysicsTest, EntryAndExitReachEveryComponentOfBothSidesFirstRegisteredFirst) {
  Box("zone", {0, 0, 0}, true);
  GameObject& car = Box("car", {0, 0, -5}, false);
  car.AddComponent<TriggerLog>(rec, "/off").SetEnabled(false);  // disabled behaviours are told too

  EXPECT_EQ(StepLines(), Lines{});
  car.SetPosition({0, 0, 0.5f});
  EXPECT_EQ(StepLines(), (Lines{"zone enter car", "car enter zone", "car/off enter zone"}));
  car.SetPosition({0, 0.2f, 0.6f});
  EXPECT_EQ(StepLines(3), Lines{}) << "staying inside tells nothing";
  car.SetPosition({0, 0, 5});
  EXPECT_EQ(StepLines(), (Lines{"zone exit car", "car exit zone", "car/off exit zone"}));
}

TEST_F(PhysicsTest, LeavingOneZoneForTheNextInOneFrameExitsBeforeItEnters) {
  Box("fast", {0, 0, 3}, true);  // registered first, entered second
  Box("slow", {0, 0, 0}, true);
  GameObject& car = Box("car", {0, 0, 0}, false);
  Step();
  car.SetPosition({0, 0, 3});
  EXPECT_EQ(StepLines(), (Lines{"slow exit car", "car exit slow", "fast enter car", "car enter fast"}));
}

TEST_F(PhysicsTest, OnlyPairsWithATriggerOnTwoObjectsAreReported) {
  struct Case {
    const char* what;
    bool aTrigger, bTrigger, sameObject, oneBody;
    bool reported;
  };
  const Case cases[] = {
      {"solid and solid", false, false, false, false, false},
      {"trigger and solid", true, false, false, false, true},
      {"trigger and trigger", true, true, false, false, true},
      {"trigger and solid on one object", true, false, true, false, false},
      {"parts of one rigid body", true, true, false, true, false},
  };
  for (const Case& c : cases) {
    World w;
    GameObject& a = w.CreateObject("a");
    GameObject& b = c.sameObject ? a : w.CreateObject("b", c.oneBody ? &a : nullptr);
    if (c.oneBody) a.AddComponent<RigidBody>().isKinematic = true;
    a.AddComponent<BoxCollider>().SetTrigger(c.aTrigger);
    b.AddComponent<BoxCollider>(Vec3{2, 2, 2}).SetTrigger(c.bTrigger);
    a.AddComponent<TriggerLog>(rec);
    rec.Clear();
    w.Step();
    EXPECT_EQ(!rec.lines.empty(), c.reported) << c.what;
    EXPECT_EQ(w.physics().touchingPairCount(), c.reported ? 1u : 0u) << c.what;
  }
}

TEST_F(PhysicsTest, SwitchedOffWhileOverlappingGivesNoExitAndBackOnGivesANewEntry) {
  struct Way {
    const char* what;
    std::function<void(GameObject& car, bool on)> set;
  };
  const Way ways[] = {
      {"collider disabled",
       [](GameObject& car, bool on) { car.GetComponent<BoxCollider>()->SetEnabled(on); }},
      {"object deactivated", [](GameObject& car, bool on) { car.SetActive(on); }},
      {"parent deactivated", [](GameObject& car, bool on) { car.parent()->SetActive(on); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Recorder r;  // outlives the world
    World w;
    GameObject& zone = w.CreateObject("zone");
    zone.AddComponent<BoxCollider>().SetTrigger(true);
    zone.AddComponent<TriggerLog>(r);
    GameObject& holder = w.CreateObject("holder");
    GameObject& car = w.CreateObject("car", &holder);
    car.AddComponent<BoxCollider>();
    car.AddComponent<TriggerLog>(r);
    w.Step();
    ASSERT_EQ(r.lines, (Lines{"zone enter car", "car enter zone"}));

    r.Clear();
    way.set(car, false);
    w.StepFrames(2);
    EXPECT_EQ(r.lines, Lines{}) << "no exit";
    way.set(car, true);
    w.Step();
    EXPECT_EQ(r.lines, (Lines{"zone enter car", "car enter zone"})) << "a new entry";

    r.Clear();
    way.set(car, false);
    way.set(car, true);
    w.Step();
    EXPECT_EQ(r.lines, (Lines{"zone enter car", "car enter zone"})) << "off and on between two steps";

    r.Clear();
    way.set(car, false);
    car.SetPosition({0, 0, 10});
    w.Step();
    way.set(car, true);
    w.Step();
    EXPECT_EQ(r.lines, Lines{}) << "switched off inside, back on outside: nothing to tell";

    r.Clear();
    way.set(car, false);
    w.Step();
    holder.SetPosition({0, 0, -10});  // carries the switched-off car back into the zone
    w.Step();
    way.set(car, true);
    w.Step();
    EXPECT_EQ(r.lines, (Lines{"zone enter car", "car enter zone"})) << "carried in while off: an entry";
  }
}

TEST_F(PhysicsTest, DestroyedObjectGivesNoExit) {
  Box("zone", {0, 0, 0}, true);
  GameObject& now = Box("now", {0, 0, 0}, false);
  GameObject& later = Box("later", {0, 0, 0}, false);
  Step();
  world.DestroyNow(now);
  world.Destroy(later);
  EXPECT_EQ(StepLines(), Lines{});  // `later` goes at the end of this frame
  EXPECT_EQ(StepLines(), Lines{});
  EXPECT_EQ(physics().touchingPairCount(), 0u);
  EXPECT_EQ(physics().colliderCount(), 1u);
}

// Two diamonds touch one coin in the same step. The coin's handler takes the coin away at the
// first entry; what the rest of the batch still tells depends on how it went.
TEST_F(PhysicsTest, HandlerThatTakesItsObjectAwayStopsTheRestOfTheBatchReachingIt) {
  struct Case {
    const char* what;
    std::function<void(World&, GameObject& coin)> takeAway;
    Lines told;
  };
  const Lines firstOnly = {"coin enter d1", "coin/after enter d1", "d1 enter coin"};
  const Case cases[] = {
      {"destroyed now", [](World& w, GameObject& coin) { w.DestroyNow(coin); }, {"coin enter d1"}},
      {"deactivated", [](World&, GameObject& coin) { coin.SetActive(false); }, firstOnly},
      {"collider disabled",
       [](World&, GameObject& coin) { coin.GetComponent<Collider>()->SetEnabled(false); }, firstOnly},
      {"destroyed at the end of the frame",
       [](World& w, GameObject& coin) { w.Destroy(coin); },
       {"coin enter d1", "coin/after enter d1", "d1 enter coin", "coin enter d2", "coin/after enter d2",
        "d2 enter coin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;  // outlives the world
    World w;
    GameObject& coin = w.CreateObject("coin");
    coin.AddComponent<SphereCollider>(1.0f).SetTrigger(true);
    bool taken = false;
    coin.AddComponent<TriggerLog>(r).onEnter = [&](Collider&) {
      if (taken) return;
      taken = true;
      c.takeAway(w, coin);
    };
    coin.AddComponent<TriggerLog>(r, "/after");
    GameObject& d1 = w.CreateObject("d1");
    GameObject& d2 = w.CreateObject("d2");
    for (GameObject* d : {&d1, &d2}) {
      d->SetPosition({0, 0, d == &d1 ? 5.0f : -5.0f});
      d->AddComponent<SphereCollider>(0.25f).SetTrigger(true);
      d->AddComponent<TriggerLog>(r);
    }
    w.Step();
    d1.SetPosition({0, 0, 0.5f});
    d2.SetPosition({0, 0, -0.5f});
    w.Step();
    EXPECT_EQ(r.lines, c.told);
    r.Clear();
    w.StepFrames(2);
    EXPECT_EQ(r.lines, Lines{}) << "and no exits afterwards";
  }
}

TEST_F(PhysicsTest, ColliderSpawnedByAHandlerJoinsAtTheNextStep) {
  GameObject& zone = Box("zone", {0, 0, 0}, true);
  GameObject& car = Box("car", {0, 0, 5}, false);
  Template print{"print", [this](GameObject& root) {
                   root.AddComponent<BoxCollider>(Vec3{0.5f, 0.1f, 0.5f}).SetTrigger(true);
                   root.AddComponent<TriggerLog>(rec);
                 }};
  bool spawned = false;
  zone.GetComponent<TriggerLog>()->onEnter = [&](Collider& other) {
    if (spawned) return;
    spawned = true;
    world.Spawn(print, other.gameObject().position());
  };
  Step();
  car.SetPosition({0, 0, 0});
  EXPECT_EQ(StepLines(), (Lines{"zone enter car", "car enter zone"}));
  EXPECT_EQ(StepLines(),
            (Lines{"zone enter print", "print enter zone", "car enter print", "print enter car"}));
}

TEST_F(PhysicsTest, MovingBodyCarriesItsTriggerChildInOnTheStepItArrives) {
  GameObject& car = world.CreateObject("car");
  RigidBody& body = car.AddComponent<RigidBody>();
  body.useGravity = false;
  body.velocity = {0, 0, 60};  // one unit a frame
  GameObject& diamond = world.CreateObject("diamond", &car);
  diamond.SetLocalPosition({0, -1, 0});
  diamond.AddComponent<SphereCollider>(0.25f).SetTrigger(true);
  diamond.AddComponent<TriggerLog>(rec);
  Box("gate", {0, -1, 3}, false);

  EXPECT_EQ(StepLines(2), Lines{});                                             // at z = 2: not yet
  EXPECT_EQ(StepLines(), (Lines{"diamond enter gate", "gate enter diamond"}));  // at z = 3
  EXPECT_EQ(StepLines(), (Lines{"diamond exit gate", "gate exit diamond"}));    // at z = 4
}

// A still collider is not re-measured each step, so a change that does not move its object
// must still be seen: a parent carried away (even when game code read the new place before the
// step), a grown size, a shifted centre, a trigger flag.
TEST_F(PhysicsTest, StillColliderNoticesEveryChangeToItsShape) {
  GameObject& zone = Box("zone", {0, 0, 0}, true);
  GameObject& holder = world.CreateObject("holder");
  GameObject& probe = Box("probe", {3, 0, 0}, false, Vec3::One(), &holder);
  EXPECT_EQ(StepLines(), Lines{});

  zone.GetComponent<BoxCollider>()->SetSize({6, 1, 1});  // reaches x = 3 now
  EXPECT_EQ(StepLines(), (Lines{"zone enter probe", "probe enter zone"}));
  zone.GetComponent<BoxCollider>()->SetCenter({0, 0, 10});
  EXPECT_EQ(StepLines(), (Lines{"zone exit probe", "probe exit zone"}));
  holder.SetPosition({-3, 0, 10});  // the probe's parent moves it onto the shifted zone
  EXPECT_EQ(StepLines(), (Lines{"zone enter probe", "probe enter zone"}));
  EXPECT_EQ(probe.position().x, 0);

  holder.SetPosition({-3, 0, 20});
  EXPECT_EQ(probe.position().z, 20);  // read before the step: the step must still see the move
  EXPECT_EQ(StepLines(), (Lines{"zone exit probe", "probe exit zone"}));
  holder.SetPosition({-3, 0, 10});
  EXPECT_EQ(StepLines(), (Lines{"zone enter probe", "probe enter zone"}));
  zone.GetComponent<BoxCollider>()->SetTrigger(false);  // two solids: the pair ends, unreported
  EXPECT_EQ(StepLines(), Lines{});
  EXPECT_EQ(physics().touchingPairCount(), 0u);
  zone.GetComponent<BoxCollider>()->SetTrigger(true);
  EXPECT_EQ(StepLines(), (Lines{"zone enter probe", "probe enter zone"}));
}

TEST_F(PhysicsTest, FaceToFaceCountsAsTouchingAndAHairApartDoesNot) {
  Box("zone", {0, 0, 0}, true);  // x up to 0.5
  GameObject& ball = world.CreateObject("ball");
  ball.AddComponent<SphereCollider>(0.5f);
  ball.AddComponent<TriggerLog>(rec);
  // Each move stays inside the ball's box in the tree: the pair stays, and only the shapes say.
  const struct {
    float x;
    Lines lines;
  } moves[] = {
      {1.05f, {}},
      {1.0f, {"zone enter ball", "ball enter zone"}},  // face to face
      {1.02f, {"zone exit ball", "ball exit zone"}},   // apart by less than either box's slack
      {1.0f, {"zone enter ball", "ball enter zone"}},
      {0.3f, {}},
  };
  for (const auto& move : moves) {
    ball.SetPosition({move.x, 0, 0});
    EXPECT_EQ(StepLines(), move.lines) << "at x = " << move.x;
  }
}

TEST_F(PhysicsTest, TurnedAndScaledBoxUsesItsWorldShape) {
  // A plank 4 long turned 45 degrees about y (its length runs along (1, 0, -1)), scaled up by
  // its parent: its bounds cover both probes, its shape only one.
  GameObject& holder = world.CreateObject("holder");
  holder.SetLocalScale({2, 2, 2});
  holder.SetEulerAngles({0, 45, 0});
  Box("plank", {0, 0, 0}, true, {2, 0.5f, 0.25f}, &holder);
  Box("across", {1.2f, 0, 1.2f}, false, {0.2f, 0.2f, 0.2f});
  Box("along", {1.2f, 0, -1.2f}, false, {0.2f, 0.2f, 0.2f});
  EXPECT_EQ(StepLines(), (Lines{"plank enter along", "along enter plank"}));
}

// ---- Ray casts ---------------------------------------------------------------------------

TEST_F(PhysicsTest, RayHitsTheNearestColliderOnTheMaskTriggersIncluded) {
  GameObject& zone = Box("zone", {0, 0, 5}, true);
  zone.SetLayer(3);
  Box("wall", {0, 0, 10}, false);
  Box("far", {0, 0, 20}, false).SetLayer(5);
  Box("aside", {3, 0, 2}, false);
  struct Case {
    std::uint32_t mask;
    float maxDistance;
    const char* hit;  // null: none
    float distance;
  };
  const Case cases[] = {
      {kAllLayers, Physics::kUnlimited, "zone", 4.5f},
      {LayerMask(0), Physics::kUnlimited, "wall", 9.5f},
      {LayerMask(5) | LayerMask(7), Physics::kUnlimited, "far", 19.5f},
      {LayerMask(7), Physics::kUnlimited, nullptr, 0},
      {kAllLayers, 4.4f, nullptr, 0},
      {LayerMask(0), 9.5f, "wall", 9.5f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // The direction need not be of unit length; distances are in world units.
    bool found = physics().Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, hit);
    ASSERT_EQ(found, c.hit != nullptr) << "mask " << c.mask << " reach " << c.maxDistance;
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
    EXPECT_FLOAT_EQ(hit.distance, c.distance);
    EXPECT_EQ(hit.point, (Vec3{0, 0, c.distance}));
    EXPECT_EQ(hit.normal, (Vec3{0, 0, -1}));
  }

  std::vector<std::string> all;
  for (const RaycastHit& h : physics().RaycastAll({0, 0, 0}, Vec3::Forward()))
    all.push_back(h.collider->gameObject().name());
  EXPECT_EQ(all, (Lines{"zone", "wall", "far"}));

  // A layer set after the colliders were placed counts at once, without a step.
  zone.SetLayer(7);
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast({0, 0, 0}, Vec3::Forward(), Physics::kUnlimited, LayerMask(7), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "zone");
  EXPECT_FALSE(physics().Raycast({0, 0, 0}, Vec3::Forward(), Physics::kUnlimited, LayerMask(3), hit));
}

// A collider that starts moving changes tree; pairs and rays still meet it, and of two colliders
// equally near, the one registered first is hit, whichever of them moves.
TEST_F(PhysicsTest, ColliderThatStartsMovingStillPairsAndEqualRayHitsGoToTheFirstRegistered) {
  struct Case {
    bool moverFirst;
    const char* expected;
  };
  const Case cases[] = {{false, "still"}, {true, "mover"}};
  float x = 0;
  for (const Case& c : cases) {
    x += 10;
    GameObject* mover = nullptr;
    GameObject* still = nullptr;
    auto addMover = [&] { mover = &Box("mover", {x + 100, 0, 5}, true); };
    auto addStill = [&] { still = &Box("still", {x, 0, 5}, false); };
    if (c.moverFirst) {
      addMover();
      addStill();
    } else {
      addStill();
      addMover();
    }
    Step();
    for (float to : {50.0f, 0.0f}) mover->SetPosition({x + to, 0, 5});  // far out of its fat box
    EXPECT_EQ(StepLines(), (Lines{c.moverFirst ? "mover enter still" : "still enter mover",
                                  c.moverFirst ? "still enter mover" : "mover enter still"}));
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({x, 0, 0}, Vec3::Forward(), Physics::kUnlimited, kAllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(physics().RaycastAll({x, 0, 0}, Vec3::Forward()).size(), 2u);
    mover->SetPosition({x, 0, 50});
    EXPECT_EQ(StepLines().size(), 2u) << "both sides hear the exit";
    world.DestroyNow(*mover);
    world.DestroyNow(*still);
  }
}

TEST_F(PhysicsTest, RayFromInsideAColliderSkipsIt) {
  GameObject& car = world.CreateObject("car");
  car.SetPosition({0, 1, 0});
  car.AddComponent<BoxCollider>(Vec3{1, 1, 2});
  car.AddComponent<SphereCollider>(0.4f).SetTrigger(true);
  Box("road", {0, -0.5f, 0}, false, {10, 1, 100});
  RaycastHit hit;
  ASSERT_TRUE(physics().Raycast(car.position(), Vec3::Down(), Physics::kUnlimited, kAllLayers, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "road");
  EXPECT_FLOAT_EQ(hit.distance, 1.0f);
  EXPECT_EQ(hit.normal, Vec3::Up());
}

TEST_F(PhysicsTest, RaysSeeNewCollidersAtOnceAndNeverSwitchedOffOnes) {
  auto hitName = [&]() -> std::string {
    RaycastHit hit;
    if (!physics().Raycast({0, 5, 0}, Vec3::Down(), Physics::kUnlimited, kAllLayers, hit)) return "none";
    return hit.collider->gameObject().name();
  };
  GameObject& ground = Box("ground", {0, 0, 0}, false, {10, 1, 10});
  EXPECT_EQ(hitName(), "ground") << "added this frame, not yet stepped";
  GameObject& lid = Box("lid", {0, 2, 0}, true);
  EXPECT_EQ(hitName(), "lid");
  lid.GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(hitName(), "ground");
  lid.GetComponent<Collider>()->SetEnabled(true);
  EXPECT_EQ(hitName(), "lid");
  Step();
  lid.SetActive(false);
  EXPECT_EQ(hitName(), "ground");
  world.DestroyNow(ground);
  EXPECT_EQ(hitName(), "none");
  lid.SetActive(true);
  lid.SetPosition({0, 0, 50});
  physics().SyncTransforms();  // a move is seen by the next step, or at once after this
  EXPECT_EQ(hitName(), "none");
}

// ---- Rigid bodies ------------------------------------------------------------------------

TEST_F(PhysicsTest, BodyMovesByVelocityFallsByGravityAndTakesAForceForOneStep) {
  const float dt = world.time().fixedDelta;
  GameObject& a = world.CreateObject("a");
  RigidBody& cruiser = a.AddComponent<RigidBody>();
  cruiser.useGravity = false;
  cruiser.velocity = {0, 0, 6};

  GameObject& b = world.CreateObject("b");
  RigidBody& faller = b.AddComponent<RigidBody>();

  GameObject& c = world.CreateObject("c");
  RigidBody& pushed = c.AddComponent<RigidBody>();
  pushed.useGravity = false;
  pushed.mass = 2;
  pushed.AddForce({0, 0, 60});

  Step(60);
  EXPECT_NEAR(a.position().z, 6, 1e-3f);
  EXPECT_NEAR(faller.velocity.y, -9.81f, 1e-3f);
  // Each step adds g dt to the velocity, then moves by the new velocity.
  EXPECT_NEAR(b.position().y, -9.81f * dt * dt * 60 * 61 / 2, 1e-3f);
  EXPECT_NEAR(pushed.velocity.z, 60.0f / 2 * dt, 1e-5f) << "the force acts for one step only";
  EXPECT_NEAR(c.position().z, 60.0f / 2 * dt * dt * 60, 1e-4f);
}

TEST_F(PhysicsTest, KinematicBodyStaysWhereGameCodePutsItAndResumesWhenSwitchedBack) {
  GameObject& o = world.CreateObject("o");
  RigidBody& body = o.AddComponent<RigidBody>();
  Step(10);
  Vec3 held = o.position();
  Vec3 velocity = body.velocity;
  body.isKinematic = true;
  body.AddForce({0, 100, 0});
  Step(10);
  EXPECT_EQ(o.position(), held);
  o.SetPosition({1, 2, 3});
  Step();
  EXPECT_EQ(o.position(), (Vec3{1, 2, 3}));
  body.isKinematic = false;
  Step();
  EXPECT_NEAR(body.velocity.y, velocity.y - 9.81f * world.time().fixedDelta, 1e-4f)
      << "the force was dropped";
  EXPECT_LT(o.position().y, 2);
}

}  // namespace
}  // namespace facet

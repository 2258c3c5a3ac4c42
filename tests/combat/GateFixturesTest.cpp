/*
 * Runs the course pieces that work with gates: the ramp a climber gate tips, the grid of holes
 * that can feed hits to a gate, and the propeller that picks its side. Each test spawns real
 * templates, sets their fields before the first step so that the setup in that step sees them,
 * then steps the world and compares fields and transforms. Hits reach a gate either by a direct
 * GetHit or by a diamond that touches a hole tied to the gate.
 */
#include <gtest/gtest.h>

#include "combat/GateTestSupport.h"
#include "combat/HoleParents.h"
#include "combat/InGamePropeller.h"
#include "combat/IncreaserPrefab.h"
#include "combat/SingleHole.h"
#include "platform/render/MeshRenderer.h"
#include "runner/SingleDiamond.h"

namespace facet::test {
namespace {

using FixtureTest = GateStage;

TEST_F(FixtureTest, TheRampFlattensTheGatesItsProbesFindOnce) {
  SingleDoorScript& climber =
      Gate({.amount = 5, .lockPower = 1}, {-1.55f, 0, 10}, content::ClimberDoorTemplate());
  SingleDoorScript& under1 = Gate({.amount = 4}, {-1.55f, 0, 13});
  SingleDoorScript& under2 = Gate({.amount = 4}, {-1.55f, 0, 18});
  SingleDoorScript& beside = Gate({.amount = 4}, {1.55f, 0, 14});  // the next lane
  // Each of these two gates is kept out by one thing alone: beside stands between the two
  // flattened gates in z but in another lane, and beyond shares the lane but is too far on.
  SingleDoorScript& beyond = Gate({.amount = 4}, {-1.55f, 0, 30});
  Step();
  IncreaserPrefab& ramp = *climber.ic;
  climber.GetHit();  // opens the lock: the ramp tips
  ASSERT_TRUE(ramp.roted);
  for (SingleDoorScript* d : {&under1, &under2}) {
    EXPECT_TRUE(d->shrinked);
    EXPECT_FALSE(d->GetComponent<Collider>()->enabled());
  }
  for (SingleDoorScript* d : {&beside, &beyond, &climber}) {
    EXPECT_FALSE(d->shrinked);
    EXPECT_TRUE(d->GetComponent<Collider>()->enabled());
  }
  StepSeconds(0.7f);
  // DeltaAngle compares around the circle, so an angle read back as 350 still matches a target of
  // -10.
  EXPECT_NEAR(DeltaAngle(ramp.rotObject->localEulerAngles().z, ramp.rotAngle), 0, 0.05f);
  EXPECT_FLOAT_EQ(under1.gateHead->localScale().z, 0.6f);
  // Once tipped it stays: a second Rot changes nothing, even on a gate put back.
  under1.GetComponent<Collider>()->SetEnabled(true);
  ramp.Rot();
  EXPECT_TRUE(under1.GetComponent<Collider>()->enabled());
}

TEST_F(FixtureTest, AGridLaysItsHolesOutRowByRowAndOnlyOnce) {
  GameObject& gridObject = world.Spawn(content::HoleGridTemplate(3, 2, 1), Vec3{2, 0, 40});
  auto& grid = *gridObject.GetComponent<HoleParents>();
  // The row distance, set before the step that lays the grid. Columns stay 1 apart, so hole 4 is
  // column 1 of row 1 and lands at offset {1, 0, 2}.
  grid.zDif = 2;
  Step();
  // diz is a request: a step that finds it set lays the grid and clears it, which is why setting
  // it again below brings a new set.
  EXPECT_FALSE(grid.diz);
  const Vec3 expected[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 2}, {1, 0, 2}, {2, 0, 2}};
  ASSERT_EQ(grid.holesInstd.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const GameObject& hole = *grid.holesInstd[i];
    EXPECT_EQ(hole.parent(), &gridObject);
    EXPECT_NEAR(Distance(hole.position(), Vec3{2, 0, 40} + expected[i]), 0, 1e-5f);
    EXPECT_LT(Angle(hole.rotation(), Quat::Euler(-90, 90, 0)), 0.01f);
    EXPECT_FALSE(hole.GetComponent<SingleHole>()->diamondInside()->activeSelf());  // hidden until filled
  }
  // Held as a Ref, which turns false once its object is destroyed, so it can still be tested after
  // the grid has replaced its holes.
  const Ref<GameObject> old = grid.holesInstd[0];
  grid.diz = true;
  Step();
  EXPECT_FALSE(old);  // destroyed before the new set was spawned
  EXPECT_EQ(grid.holesInstd.size(), 6u);
  // Counts the children too, since the list alone would not show old holes left under the grid.
  EXPECT_EQ(gridObject.childCount(), 6u);
}

TEST_F(FixtureTest, AStackDiamondFillsAGateHoleOnceAndThatIsOneHitOnTheGate) {
  SingleDoorScript& door = Gate({.amount = 2, .lockPower = 3});
  GameObject& gridObject = world.Spawn(content::HoleGridTemplate(2, 1, 1), Vec3{0, 0, 6});
  auto& grid = *gridObject.GetComponent<HoleParents>();
  // The tie to the gate must be in place before the step that lays the holes, as they get their
  // gate marking and colour there.
  grid.door = true;
  grid.doorParent = &door;
  Step(2);
  ASSERT_EQ(grid.holesInstd.size(), 2u);
  auto& hole = *grid.holesInstd[0]->GetComponent<SingleHole>();
  EXPECT_TRUE(hole.doorHole);
  EXPECT_EQ(hole.rr->material.color, HoleParents::kDoorHoleColor);

  GameObject& d = world.CreateObject("Diamond");
  auto& diamond = d.AddComponent<SingleDiamond>();
  diamond.active = diamond.gameStarted = true;
  d.AddComponent<SphereCollider>(0.12f).SetTrigger(true);
  d.SetPosition({0, 5, 6});
  Step();
  // Lifting the diamond clear for a step makes the second touch a new entry rather than one long
  // contact. The lock still goes only from 3 to 2, because the hole is already full.
  for (int touch = 0; touch < 2; ++touch) {  // the drum brings it down onto the hole twice
    d.SetPosition({0, 0.1f, 6});
    Step();
    d.SetPosition({0, 5, 6});
    Step();
  }
  EXPECT_TRUE(hole.full);
  EXPECT_TRUE(hole.diamondInside()->activeSelf());
  EXPECT_FLOAT_EQ(door.lockPower, 2);
  EXPECT_FALSE(grid.holesInstd[1]->GetComponent<SingleHole>()->full);
  // Filling itself is not guarded: a second call is a second hit.
  hole.OpenDiamond();
  EXPECT_FLOAT_EQ(door.lockPower, 1);
}

TEST_F(FixtureTest, APropellerSnapsToItsLaneAndBlowsTowardTheMiddle) {
  struct Case {
    float x;
    Vec3 at;
    int direction;
  };
  // The sign of the spawn x picks the side, and the distance from the middle does not matter:
  // below zero gives -4.03 and direction 1, zero or more gives 2.9 and direction -1. The values
  // -0.1 and 0 sit on either side of the switch.
  const Case cases[] = {
      {-0.1f, {-4.03f, 2.4f, 50}, 1},
      {0, {2.9f, 2.4f, 50}, -1},
      {3.5f, {2.9f, 2.4f, 50}, -1},
      {-6, {-4.03f, 2.4f, 50}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    World w;
    GameObject& o = w.Spawn(content::PropellerTemplate(), Vec3{c.x, 0.7f, 50});
    w.StepFrames(1);
    EXPECT_NEAR(Distance(o.position(), c.at), 0, 1e-5f);
    EXPECT_EQ(o.GetComponent<InGamePropeller>()->direction, c.direction);
  }
}

}  // namespace
}  // namespace facet::test

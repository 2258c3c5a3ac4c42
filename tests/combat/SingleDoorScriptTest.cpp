/*
 * Takes a gate through its life: the start step that settles the lock, hits that drain the lock
 * and then raise the number, and the vehicle driving through to collect it. Fields are set between
 * spawning and the first step, because that step works out the lock and the display from them.
 * Tests then act by GetHit or by moving a tagged body through the trigger, and wait a fraction of
 * a second where a tween must finish. Table tests build a new World for each case, so stored
 * upgrades, stacks and gates do not leak from one to the next.
 */
#include "combat/SingleDoorScript.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "combat/GateTestSupport.h"
#include "combat/GateValue.h"
#include "combat/IncreaserPrefab.h"
#include "level/Keys.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"

namespace facet::test {
namespace {

using GateTest = GateStage;

// Reads the label itself, so the checks cover the sign, rounding and question mark a player sees
// and not just the stored amount.
const std::string& Number(const SingleDoorScript& d) { return d.amountText->text; }
const std::string& Kind(const SingleDoorScript& d) { return d.typeText->text; }
float FontSize(const SingleDoorScript& d) { return d.amountText->fontSize; }

// The display shows the colour index on every coloured part.
void ExpectColors(const SingleDoorScript& d, int index) {
  // Index 0 is an open gate at zero or above, 1 an open gate below zero, and 2 a locked gate
  // whatever its number.
  EXPECT_EQ(d.ColorIndex(), index);
  EXPECT_EQ(d.doorRenderer->color, d.doorSpriteColors[static_cast<std::size_t>(index)]);
  EXPECT_EQ(d.doorRendererBottom->color, d.doorSpriteColorsBottomer[static_cast<std::size_t>(index)]);
  for (const Ref<MeshRenderer>& r : d.doorRenderers) {
    EXPECT_EQ(r->material.color, d.doorMaterialColors[static_cast<std::size_t>(index)]);
  }
}

TEST_F(GateTest, TheLockFoldsInTheUpgradesAndTheCoefficientExceptOnClimberGates) {
  struct Case {
    const char* name;
    float level;
    int countLevel, powerLevel;
    float coef;
    bool climber;
    float lock;  // after the start step; 0 or less: no lock
  };
  // Ten upgrade levels add 4 to the lock, whether they are five and five or all count levels. The
  // coefficient multiplies the sum, so (5 + 4) x 2 = 18, while the climber stays at 9. A lock of 0
  // stays 0 despite upgrades and coefficient: upgrades never put a lock on an open gate.
  const Case cases[] = {
      {"no lock", 0, 5, 5, 2, false, 0},
      {"no upgrades, coefficient 1", 3, 0, 0, 1, false, 3},
      {"upgrades and coefficient: (P + 4) x coef", 5, 5, 5, 2, false, 18},
      {"count upgrade only", 5, 10, 0, 1, false, 9},
      {"climber: upgrades without the coefficient", 5, 5, 5, 2, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // Stored before the gate's first step, since that is when the lock is worked out.
    keys::CountLevel.Set(*w.services().prefs, c.countLevel);
    keys::PowerLevel.Set(*w.services().prefs, c.powerLevel);
    // Silences the builder's report about level files, which this bare world does not have.
    log::SetSink([](LogLevel, std::string_view) {});
    w.CreateObject("LevelInitilazier").AddComponent<LevelInitilazier>().doorCoef = c.coef;
    log::SetSink({});
    GameObject& o = w.Spawn(c.climber ? content::ClimberDoorTemplate() : content::DoorTemplate(), Vec3{});
    auto& door = *o.GetComponent<SingleDoorScript>();
    door.lockPower = c.level;
    door.amount = 7;
    // Matches what GateStage::Gate does for a climber gate, whose face starts folded.
    door.closedDoor = c.climber;
    w.StepFrames(1);
    EXPECT_NEAR(door.lockPower, c.lock, 1e-4f);
    EXPECT_EQ(door.locked, c.lock > 0);
    EXPECT_EQ(door.lockTriangle->parent()->activeSelf(), c.lock > 0);  // the bar hides with no lock
  }
}

// The bar has max(lock, 10) steps; a lock below 10 starts its marker partway along.
TEST_F(GateTest, LockHitsDrainThePowerAndStepTheMarkerToTheFarEnd) {
  struct Case {
    float lock;
    float power;
    int hitsToOpen;
    float startSteps;  // where the marker starts, in steps along the bar
    float steps;       // steps in the whole bar
  };
  // The lock of 3 starts at step 7 of 10, so three hits land on the far end. The lock of 25 at
  // power 2 still has 1 left after twelve hits and opens on the thirteenth, with the marker only
  // 13 of 25 steps along.
  const Case cases[] = {
      {3, 1, 3, 7, 10},    // exactly three unit hits reach the far end
      {25, 2, 13, 0, 25},  // the marker moves one step per hit, whatever the power
      {10, 1, 10, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    World w;
    GameObject& s = w.CreateObject("Stack");
    auto& stack = s.AddComponent<PlayerController>();
    auto& door = *w.Spawn(content::DoorTemplate(), Vec3{}).GetComponent<SingleDoorScript>();
    door.lockPower = c.lock;
    door.amount = 5;
    w.StepFrames(1);
    // Set after the first step, because the stack's start puts its power at 1.
    stack.power = c.power;
    const float step = BarSpan(door) / c.steps;
    EXPECT_NEAR(MarkerX(door), BarStart(door) + c.startSteps * step, 1e-5f);
    EXPECT_EQ(Kind(door), "Count");
    for (int hit = 1; hit <= c.hitsToOpen; ++hit) {
      // Checked before each hit, so the gate must open on the last one and not sooner.
      ASSERT_TRUE(door.locked) << "hit " << hit;
      door.GetHit();
      // The lock is not held at zero: thirteen hits of 2 on 25 leave -1.
      EXPECT_FLOAT_EQ(door.lockPower, c.lock - c.power * static_cast<float>(hit));
    }
    EXPECT_FALSE(door.locked);
    EXPECT_EQ(Number(door), "+5");  // opening drains the lock, not the number
    // Time for the marker to slide to its last step and for the lock display to shrink away.
    w.StepSeconds(0.3f);
    EXPECT_NEAR(MarkerX(door), BarStart(door) + (c.startSteps + static_cast<float>(c.hitsToOpen)) * step,
                1e-4f);
    EXPECT_EQ(door.lockCanvas->localScale(), Vec3::Zero());
    ExpectColors(door, 0);
    // A hit on an open gate adds 1 whatever the stack's power, so the case with power 2 also shows
    // +6.
    door.GetHit();  // open now: the number rises
    EXPECT_EQ(Number(door), "+6");
  }
}

TEST_F(GateTest, TheDisplayShowsSignColourAndQuestionMark) {
  struct Case {
    const char* name;
    GateSpec spec;
    int hits;
    const char* number;
    const char* kind;
    float fontSize;
    int color;
  };
  // The number is rounded with halves away from zero, so 2.5 reads +3, and zero carries a plus
  // sign. A question mark hides the kind as well and is drawn at twice the font size; once the
  // lock opens, both labels return at normal size. Without a question mark, a locked gate shows
  // its number, and only the colour tells of the lock.
  const Case cases[] = {
      {"negative", {.amount = -3}, 0, "-3", "Count", 0.05f, 1},
      {"negative raised to zero", {.amount = -3}, 3, "+0", "Count", 0.05f, 0},
      {"power gate", {.type = DoorType::FirePower, .amount = 2}, 0, "+2", "Power", 0.05f, 0},
      {"rounded, no decimals", {.amount = 2.5f}, 0, "+3", "Count", 0.05f, 0},
      {"a width gate keeps its template's kind",
       {.type = DoorType::Width, .amount = 0},
       0,
       "+0",
       "Width",
       0.05f,
       0},
      {"question mark while locked",
       {.amount = 12, .lockPower = 3, .questionMarked = true},
       0,
       "?",
       "",
       0.1f,
       2},
      {"question mark opened",
       {.amount = 12, .lockPower = 3, .questionMarked = true},
       3,
       "+12",
       "Count",
       0.05f,
       0},
      {"question mark opened on zero",
       {.amount = 0, .lockPower = 1, .questionMarked = true},
       1,
       "+0",
       "Count",
       0.05f,
       0},
      {"locked without question mark", {.amount = -4, .lockPower = 3}, 0, "-4", "Count", 0.05f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto& door = *w.Spawn(content::DoorTemplate(), Vec3{}).GetComponent<SingleDoorScript>();
    // Only these four fields of the spec are copied, so closed or moving set in a case would have
    // no effect here.
    door._doorType = c.spec.type;
    door.amount = c.spec.amount;
    door.lockPower = c.spec.lockPower;
    door.questionMarkedDoor = c.spec.questionMarked;
    w.StepFrames(1);
    // There is no stack in this world and each hit counts 1: three hits empty a lock of 3, or
    // raise an open -3 to 0.
    for (int i = 0; i < c.hits; ++i) door.GetHit();
    EXPECT_EQ(Number(door), c.number);
    EXPECT_EQ(Kind(door), c.kind);
    EXPECT_FLOAT_EQ(FontSize(door), c.fontSize);
    ExpectColors(door, c.color);
  }
}

TEST_F(GateTest, AClosedGateKeepsItsFaceFoldedUntilTheLockOpens) {
  SingleDoorScript& door = Gate({.amount = 8, .lockPower = 2, .closed = true});
  Step();
  // Folded means no width or height; the depth of 2 also returns to 1 when the face opens.
  EXPECT_EQ(door.gateHead->localScale(), (Vec3{0, 0, 2}));
  EXPECT_EQ(Number(door), "");
  EXPECT_EQ(Kind(door), "");
  // The lock sits at its own depth while the face is folded and moves to kLockZOpen as the face
  // unfolds.
  EXPECT_FLOAT_EQ(door.lockCanvas->localPosition().z, SingleDoorScript::kLockZClosed);
  door.GetHit();
  door.GetHit();
  StepSeconds(0.3f);
  EXPECT_FALSE(door.closedDoor);
  EXPECT_EQ(door.gateHead->localScale(), Vec3::One());
  EXPECT_NEAR(door.lockCanvas->localPosition().z, SingleDoorScript::kLockZOpen, 1e-6f);
  EXPECT_EQ(Number(door), "+8");
}

TEST_F(GateTest, AnOpenedClimberGateTipsItsRampAndIgnoresDiamondHitsButCountsBullets) {
  SingleDoorScript& door = Gate({.amount = 8, .lockPower = 1}, {0, 0, 10}, content::ClimberDoorTemplate());
  Step();
  ASSERT_TRUE(door.ic);
  EXPECT_FALSE(door.ic->roted);
  door.GetHit();
  EXPECT_TRUE(door.ic->roted);
  EXPECT_TRUE(door.closedDoor);  // the face stays folded: the ramp is what opens
  EXPECT_EQ(Number(door), "");
  // With the ramp down, a direct GetHit leaves the amount at 8. A bullet that enters the trigger
  // still adds 1, which is why the number reaches 9 below.
  door.GetHit();
  EXPECT_FLOAT_EQ(door.amount, 8);
  GameObject& bullet = Body("Bullet");
  PassThrough(bullet, door);
  EXPECT_FLOAT_EQ(door.amount, 9);
  EXPECT_FALSE(bullet.GetComponent<Collider>()->enabled());
  EXPECT_EQ(bullet.localScale(), Vec3::Zero());
}

TEST_F(GateTest, DrivingThroughAppliesTheNumberTruncatedTowardZero) {
  struct Case {
    const char* name;
    DoorType type;
    float amount;
    int diamonds;  // stack count after, from 5
    float power;   // stack power after, from 1
  };
  // What the stack receives is cut toward zero, unlike the rounded number on the face: from 5
  // diamonds, 4.9 adds 4 to make 9, and -2.5 takes 2 to leave 3. The power gate gives 10 x 0.1,
  // from 1 to 2.
  const Case cases[] = {
      {"count +4", DoorType::Amount, 4, 9, 1},
      {"count 4.9 adds 4", DoorType::Amount, 4.9f, 9, 1},
      {"count -2.5 removes 2", DoorType::Amount, -2.5f, 3, 1},
      {"power +10", DoorType::FirePower, 10, 5, 2},
      {"width changes nothing", DoorType::Width, 6, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& s = w.CreateObject("Stack");
    auto& stack = s.AddComponent<PlayerController>();
    stack.powerUpgradeAmounter = 0.1f;
    // Twenty slots leave room for the largest count in the table, 9, so a full stack cannot hide a
    // wrong sum.
    for (int i = 0; i < 20; ++i) {
      GameObject& d = w.CreateObject("Slot", &s);
      d.SetLocalScale(Vec3::One() * PlayerController::kDiamondScale);
      stack.diamondsInside.emplace_back(&d);
    }
    auto& door = *w.Spawn(content::DoorTemplate(), Vec3{0, 0, 10}).GetComponent<SingleDoorScript>();
    door._doorType = c.type;
    door.amount = c.amount;
    GameObject& vehicle = w.CreateObject("Vehicle");
    vehicle.SetTag("Player");
    vehicle.SetPosition({0, 1, 0});
    vehicle.AddComponent<BoxCollider>(Vec3{1, 1.2f, 1}).SetTrigger(true);
    w.StepFrames(1);
    // Comes after the start step, when the stack already shows one diamond: 1 + 4 = 5.
    stack.AddDiamond(4, nullptr, false);
    ASSERT_EQ(stack.currentDiamondAmountInside, 5);
    // Steps of 0.3 are shorter than the body's depth of 1, so it cannot jump over the gate. It
    // overlaps for several frames, and the gate must still pay out once.
    for (float z = 8; z < 12; z += 0.3f) {
      vehicle.SetPosition({0, 1, z});
      w.StepFrames(1);
    }
    EXPECT_EQ(stack.currentDiamondAmountInside, c.diamonds);
    EXPECT_FLOAT_EQ(stack.power, c.power);
    w.StepSeconds(0.3f);
    // closed marks a gate that has been used up; it is separate from closedDoor, the folded face.
    EXPECT_TRUE(door.closed);
    EXPECT_EQ(door.gameObject().localScale(), Vec3::Zero());  // collapsed, once, for every kind
  }
}

TEST_F(GateTest, TheVehicleAtALockedGateGetsNothingAndIsIgnoredAfter) {
  CaptureLog();
  PlayerController& stack = Stack();
  SingleDoorScript& door = Gate({.type = DoorType::Amount, .amount = 10, .lockPower = 2});
  GameObject& vehicle = Body("Player");
  Step();
  PassThrough(vehicle, door);
  EXPECT_EQ(stack.currentDiamondAmountInside, 1);
  EXPECT_EQ(LogCount("DoorEnteredLocked"), 1);
  EXPECT_TRUE(door.locked);
  EXPECT_FALSE(door.closed);
  EXPECT_EQ(door.gameObject().localScale(), Vec3::One());
  // Drained later and driven through again: it still gives nothing.
  door.GetHit();
  door.GetHit();
  EXPECT_FALSE(door.locked);
  // PassThrough took the vehicle well away after the first pass, so this is a new entry. Neither
  // event is logged again: the gate ignores the vehicle for good once it has met it locked.
  PassThrough(vehicle, door);
  EXPECT_EQ(stack.currentDiamondAmountInside, 1);
  EXPECT_EQ(LogCount("DoorEnteredLocked"), 1);
  EXPECT_EQ(LogCount("DoorEnteredNotLocked"), 0);
}

TEST_F(GateTest, BulletsDrainALockOrRaiseTheNumberAndAreSpent) {
  Stack().power = 1;
  SingleDoorScript& locked = Gate({.amount = 3, .lockPower = 2}, {-1.55f, 0, 10});
  SingleDoorScript& open = Gate({.amount = 3}, {1.55f, 0, 10});
  Step();
  // Each gate needs a bullet of its own, because a spent one has its collider off. PassThrough
  // lines the bullet up with its gate's x, which keeps it out of the other lane.
  for (SingleDoorScript* door : {&locked, &open}) {
    GameObject& bullet = Body("Bullet");
    PassThrough(bullet, *door);
    EXPECT_FALSE(bullet.GetComponent<Collider>()->enabled());
    EXPECT_EQ(bullet.localScale(), Vec3::Zero());
  }
  EXPECT_FLOAT_EQ(locked.lockPower, 1);
  EXPECT_FLOAT_EQ(locked.amount, 3);
  EXPECT_FLOAT_EQ(open.amount, 4);
}

TEST_F(GateTest, TheDoubleShotRaisesTheRemainingLockOnce) {
  // Loaded before the gates are made, so the multiplier of 2 is in place however early they read
  // it.
  ASSERT_TRUE(world.services().remoteConfig->LoadDocument(R"({"double_shot_increase_multiplier_door": 2})"));
  SingleDoorScript& door = Gate({.amount = 3, .lockPower = 10});
  SingleDoorScript& opened = Gate({.amount = 3, .lockPower = 1}, {3, 0, 10});
  SingleDoorScript& plain = Gate({.amount = 3}, {-3, 0, 10});
  Step();
  // Four hits take the lock from 10 to 6, and doubling what remains gives 12. Doubling the
  // starting value would have given 20.
  for (int i = 0; i < 4; ++i) door.GetHit();
  opened.GetHit();
  StepSeconds(0.3f);
  // The second round must change nothing. Gates without a lock are marked as raised too, but stay
  // open: there is no remaining lock to multiply.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (SingleDoorScript* d : {&door, &opened, &plain}) d->IncreaseLockPower();
    EXPECT_FLOAT_EQ(door.lockPower, 12);
    EXPECT_TRUE(door.locked);
    EXPECT_FLOAT_EQ(door.currentTrianglePosition, BarStart(door));  // the marker restarts
    // The bar is divided anew for the raised lock, so twelve unit hits would take the marker from
    // its start to the far end.
    EXPECT_FLOAT_EQ(door.triangleXMoveAmount, BarSpan(door) / 12);
    EXPECT_FALSE(opened.locked);
    EXPECT_FALSE(plain.locked);
    EXPECT_TRUE(door.difIncreased && opened.difIncreased && plain.difIncreased);
  }
}

TEST_F(GateTest, AHitShakeIsNotRestartedWhileItRunsAndEndsAtRest) {
  SingleDoorScript& door = Gate({.amount = 0});
  Step();
  const Vec3 rest = door.gameObject().localScale();
  door.GetHit();
  EXPECT_TRUE(door.shaking);
  Step(3);
  const Vec3 midShake = door.gameObject().localScale();
  EXPECT_GT(midShake.y, rest.y);
  // These hits land during the shake: the number still counts them, and only the animation is left
  // alone.
  door.GetHit();
  door.GetHit();
  EXPECT_EQ(Number(door), "+3");
  Step();
  // A restarted shake would begin again from the rest size and fall below the height measured
  // before the two hits.
  EXPECT_GE(door.gameObject().localScale().y, midShake.y);  // still the first shake, not a restart
  StepSeconds(0.4f);
  EXPECT_FALSE(door.shaking);
  EXPECT_NEAR(door.gameObject().localScale().y, rest.y, 1e-5f);
  EXPECT_NEAR(door.gameObject().localScale().x, rest.x, 1e-5f);
}

TEST_F(GateTest, AMovingGateSwingsToItsMirrorImageAndBack) {
  SingleDoorScript& swinging = Gate({.amount = 1, .moving = true}, {1.55f, 0, 10});
  // The mirror image of x = 0 is itself, so this gate must stay put although it is marked as
  // moving.
  SingleDoorScript& centred = Gate({.amount = 1, .moving = true}, {0, 0, 20});
  Step();
  // Each swing takes a second and the next starts a frame after it lands.
  float least = 0, most = 0;
  // At 60 frames a second this is 2.5 s: a swing out, a swing back and part of the next, enough to
  // reach both ends.
  for (int frame = 0; frame < 150; ++frame) {
    Step();
    const float x = swinging.gameObject().position().x;
    least = std::min(least, x);
    most = std::max(most, x);
    ASSERT_FLOAT_EQ(centred.gameObject().position().x, 0);
  }
  EXPECT_NEAR(least, -1.55f, 1e-3f);
  EXPECT_NEAR(most, 1.55f, 1e-3f);  // back at its start, and never beyond either end
}

TEST_F(GateTest, ShrinkFlattensOnce) {
  SingleDoorScript& door = Gate({.amount = 1});
  Step();
  door.Shrink();
  StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(door.gateHead->localScale().z, 0.6f);
  EXPECT_FLOAT_EQ(door.amountText->gameObject().localPosition().z, 0.00342f);
  // Puts the head back by hand, so that a second flattening would show.
  door.gateHead->SetLocalScale(Vec3::One());
  door.Shrink();
  StepSeconds(0.3f);
  EXPECT_EQ(door.gateHead->localScale(), Vec3::One());
}

TEST_F(GateTest, TheAutoplayerRatesWhatAGateGivesWhenItArrives) {
  struct Case {
    const char* name;
    GateSpec spec;
    GateOutlook outlook;
    float worth;
  };
  // Hits on the way add 1 each, so 4 with 3 hits is worth 7. Power is scaled by powerWorth: 10 x
  // 0.5 = 5. A lock of 6 at hit power 2 uses up three of five hits, and the other two raise 4 to
  // 6. Five hits of 1 cannot open a lock of 6, so even an amount of 40 is worth nothing.
  const Case cases[] = {
      {"count gate with hits on the way", {.amount = 4}, {.hits = 3}, 7},
      {"negative count gate", {.amount = -5}, {.hits = 2}, -3},
      {"power gate", {.type = DoorType::FirePower, .amount = 10}, {.hits = 0, .powerWorth = 0.5f}, 5},
      {"lock that opens in time: the rest of the hits count",
       {.amount = 4, .lockPower = 6},
       {.hitPower = 2, .hits = 5},
       6},
      {"lock that holds", {.amount = 40, .lockPower = 6}, {.hitPower = 1, .hits = 5}, 0},
      {"width gate", {.type = DoorType::Width, .amount = 9}, {.hits = 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto& door = *w.Spawn(content::DoorTemplate(), Vec3{}).GetComponent<SingleDoorScript>();
    door._doorType = c.spec.type;
    door.amount = c.spec.amount;
    door.lockPower = c.spec.lockPower;
    // The start step must settle the lock before the gate is rated; with no upgrades stored, it
    // keeps the value from the table.
    w.StepFrames(1);
    EXPECT_FLOAT_EQ(GateValueForPlayer(door, c.outlook), c.worth);
  }
}

}  // namespace
}  // namespace facet::test

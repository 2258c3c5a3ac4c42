// What the stack's diamonds do with what they touch: prints, hits, the doubler's copies.
#include <algorithm>
#include <cmath>

#include "level/Keys.h"
#include "platform/render/MeshRenderer.h"
#include "runner/Doubler.h"
#include "runner/RollerParent.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Runs a level under the shared fixture and checks what the diamonds leave behind: prints on
// lanes, haptic taps, log lines and copies thrown ahead. Tests that need a special road set
// course, finishZ or roadLength before Load, which builds the level from them. StartRun then sets
// the vehicle going, and Step or StepSeconds advances time before Prints is inspected. The lane
// lookup, the doubler and the model choice are also called directly, without a run.
class SingleDiamondTest : public RunFixture {};

// Counts the stack's diamonds that enter its volume.
class DiamondCounter : public Component {
 public:
  // Counts entries, not distinct diamonds: one that enters a second time adds another.
  int entries = 0;

 protected:
  void OnTriggerEnter(Collider& other) override {
    if (other.GetComponent<SingleDiamond>()) ++entries;
  }
};

TEST(NearestLaneTest, TakesTheNearestLaneTheEarlierOnATieAndZeroWithoutOne) {
  const std::vector<float> lanes = {-1, -0.5f, 0, 0.5f};
  // The last two cases bracket the reach: 5 is 4.5 past the last lane and still gets 0.5, while
  // -150 is 149 short of the first and falls back to 0, as an empty list does.
  struct Case {
    float x, lane;
  };
  // Halfway between two lanes (-0.75, 0.25) goes to the earlier one.
  for (Case c : {Case{-0.55f, -0.5f}, Case{0.45f, 0.5f}, Case{-0.75f, -1}, Case{0.25f, 0}, Case{5, 0.5f},
                 Case{-150, 0}}) {
    EXPECT_FLOAT_EQ(NearestLane(lanes, c.x), c.lane) << c.x;
  }
  EXPECT_FLOAT_EQ(NearestLane({}, 1.7f), 0);
}

TEST_F(SingleDiamondTest, TheLanesRunFromTheLeftEdgeInStepsOfAThird) {
  Load();
  ASSERT_EQ(gm().xList.size(), 18u);
  for (int i = 0; i < 18; ++i) {
    EXPECT_FLOAT_EQ(gm().xList[static_cast<std::size_t>(i)], static_cast<float>(i) * 0.3f - 2.580001f);
  }
}

TEST_F(SingleDiamondTest, NothingIsPressedBeforeTheRunStarts) {
  Load();
  StepSeconds(1);
  EXPECT_TRUE(Prints().empty());
}

TEST_F(SingleDiamondTest, EachDiamondPressesOncePerTurnOfTheDrumOntoALane) {
  Load();
  StartRun();
  constexpr float kSeconds = 4;
  const float turns = content::kRollSpeed * kSeconds / 360;
  for (int diamonds : {1, 16}) {
    SCOPED_TRACE(diamonds);
    // AddDiamond takes a difference, so the second pass adds only what brings the stack up to 16.
    stack().AddDiamond(diamonds - stack().currentDiamondAmountInside, nullptr, false);
    StepSeconds(0.5f);
    const std::size_t before = Prints().size();
    StepSeconds(kSeconds);
    const auto pressed = static_cast<float>(Prints().size() - before);
    // Where in its turn a diamond stands when the window opens can shift its count by one press,
    // so the tolerance is one print per diamond.
    EXPECT_NEAR(pressed, static_cast<float>(diamonds) * turns, static_cast<float>(diamonds));
  }
  for (GameObject* print : Prints()) {
    const float x = print->position().x;
    // Exact equality on purpose: a print takes the lane's own float, not a value merely close to
    // it.
    EXPECT_TRUE(std::any_of(gm().xList.begin(), gm().xList.end(), [x](float lane) { return lane == x; }))
        << x;
    EXPECT_LT(std::fabs(x - vehicle().position().x), 0.5f);
  }
  // The list is copied first because prints pressed during the next quarter second may still be
  // growing and would fail the scale check.
  const std::vector<GameObject*> pressed = Prints();
  StepSeconds(0.25f);  // they have grown in by now
  for (GameObject* print : pressed) EXPECT_EQ(print->localScale(), gm().objScale);
  EXPECT_EQ(world.services().hapticTaps->taps(), static_cast<int>(Prints().size()));
}

TEST_F(SingleDiamondTest, ANoPressAreaStopsPrintsButNotTheContactsWithGates) {
  // The gate first, as the level builder spawns gates before zones. A diamond's volume is off for
  // a second after each no-press contact, so the gate's area is long enough to span that.
  course = [](World& w) {
    GameObject& area = Volume(w, "DoorArea", {0, 0, 20}, {2.8f, 0.4f, 12}, layers::kDoor);
    area.AddComponent<DiamondCounter>();
    GameObject& noPress = w.Spawn(content::BasilamazTemplate(), {0, 0, 21});
    noPress.SetLocalScale({6.4f, 1, 38});
  };
  Load();
  stack().AddDiamond(7, nullptr, false);
  StartRun();
  while (vehicle().position().z < 30) Step();
  for (GameObject* print : Prints()) {
    // A z scale of 38 about 21 takes a unit-long area from 2 to 40; the check stays one unit
    // inside each end.
    EXPECT_FALSE(print->position().z > 3 && print->position().z < 39) << print->position().z;
  }
  // Without this, diamonds that lost their contacts altogether would pass the print check above.
  EXPECT_GT(world.FindByName("DoorArea")->GetComponent<DiamondCounter>()->entries, 0);
}

TEST_F(SingleDiamondTest, TheFinalAreaPressesAtPutYAndFiresTheFinishRays) {
  finishZ = 4;
  roadLength = 14;  // the road ends at the finish line; the final area lies beyond
  Load();
  CaptureLog();
  StartRun();
  while (vehicle().position().z < 12) Step();
  ASSERT_FALSE(Prints().empty());
  EXPECT_GT(LogCount("FinlShotCalled"), 0);
  const GameObject* last = Prints().back();
  EXPECT_FLOAT_EQ(last->position().y, runner().putY);
}

TEST_F(SingleDiamondTest, ADoublerThrowsTwoCopiesBesideAndAheadOfThePrintAtTheGateThere) {
  // A gate whose area lies where the right-hand copy lands.
  const Vec3 p{0.3f, 0.1f, 30};
  const Vec3 right{p.x + Doubler::kSideStep, 0, p.z + Doubler::kAhead};
  course = [right](World& w) {
    w.Spawn(content::DoublerTemplate(), {0, 0, 24});
    w.Spawn(content::DoorTemplate(), {right.x, 0, right.z + 1.5f});
  };
  Load();
  CaptureLog();
  auto* doubler = world.Find<Doubler>();
  ASSERT_NE(doubler, nullptr);
  doubler->doorMask = LayerMask(layers::kDoor);
  GameObject& print = world.Spawn(gm().dropObject, p);
  print.GetComponent<MeshRenderer>()->material.color = Color::Hex(0x123456);
  // Called directly with the run not started, so the hand-placed print is the one source of copies
  // and their landing points can be worked out from p.
  doubler->GetObject(print);
  StepSeconds(0.3f);
  EXPECT_NEAR(Distance(print.position(), doubler->movePositions[0]->position()), 0, 1e-4f);
  StepSeconds(0.35f);
  int copies = 0;
  for (GameObject* o : Prints()) {
    if (o == &print) continue;
    ++copies;
    const Vec3 at = o->position();
    EXPECT_FLOAT_EQ(at.y, gm().objYPos);
    // With p at x 0.3 and z 30, the copies land at z 35.240002 and at x -1.0 and 1.6.
    EXPECT_NEAR(at.z, p.z + 5.240002f, 1e-4f);
    EXPECT_NEAR(std::fabs(at.x - p.x), 1.3f, 1e-4f);
    EXPECT_EQ(o->GetComponent<MeshRenderer>()->material.color, Color::Hex(0x123456));
  }
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(LogCount("Hit"), 1);  // the right-hand copy, which logs, landed on the gate's area
  EXPECT_EQ(LogCount("NoHit"), 0);
}

TEST_F(SingleDiamondTest, PrintsPressedOverADoublerAreThrownAhead) {
  course = [](World& w) { w.Spawn(content::DoublerTemplate(), {0, 0, 12}); };
  Load();
  StartRun();
  while (vehicle().position().z < 22) Step();
  int thrown = 0;
  for (GameObject* o : Prints()) {
    const Vec3 at = o->position();
    // A thrown copy is told by its exact height, a place past the doubler at 12, and an x between
    // 0.8 and 1.8 on either side; two of them make one print's pair.
    if (at.y == gm().objYPos && at.z > 14 && std::fabs(std::fabs(at.x) - 1.3f) < 0.5f) ++thrown;
  }
  EXPECT_GE(thrown, 2);
}

TEST_F(SingleDiamondTest, ModelsFollowTheOwnedDiamondType) {
  Load();
  GameObject& o = world.CreateObject("Model");
  auto& own = o.AddComponent<MeshRenderer>();
  std::vector<GameObject*> variants;
  for (int i = 0; i < 3; ++i) variants.push_back(&world.CreateObject("Variant", &o));
  auto& model = o.AddComponent<DropObject>();
  for (GameObject* v : variants) model.diamondsInside.emplace_back(v);
  // In play, type 0 keeps the own mesh and type n wears variant n - 1, so 2 shows index 1; a
  // showcase uses n itself, so 2 shows index 2.
  struct Case {
    int owned;
    bool showcase;
    int shown;  // -1: the own mesh
  };
  // A type past the last variant wears the last one.
  for (Case c :
       {Case{0, false, -1}, Case{2, false, 1}, Case{2, true, 2}, Case{0, true, 0}, Case{5, false, 2}}) {
    SCOPED_TRACE(testing::Message() << c.owned << (c.showcase ? " showcase" : ""));
    keys::CurrentDiamondNum.Set(prefs(), c.owned);
    model.showcaser = c.showcase;
    // One model serves all the cases, so each Set must also hide the variant the case before it
    // left showing.
    model.Set();
    EXPECT_EQ(own.enabled(), c.shown == -1);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(variants[static_cast<std::size_t>(i)]->activeSelf(), i == c.shown) << i;
  }
}

}  // namespace
}  // namespace facet::test

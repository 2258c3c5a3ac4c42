// Polishing: the volumes' melting, snapping, pay and counting, the bars, and the pay-out of the
// won diamonds into the stack.
#include <cmath>

#include "content/ArenaTemplate.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PlayerMiniGameScript.h"
#include "minigame/PolishTrigger.h"
#include "minigame/SingleDiamondMiniGame.h"
#include "platform/Tween.h"
#include "platform/render/TextLabel.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// Test diamonds start in this colour and must return to it once the red entry flash is over.
constexpr Color kRest = Color::Hex(0x74c0fc);
constexpr Color kRed{1, 0, 0, 1};

class PolishingTest : public RunFixture {
 protected:
  PlayerMiniGameScript& pms() { return *PlayerMiniGameScript::instance; }

  // A polishing volume of the vehicle's polishing side, standing on its own at `at`, 1 deep.
  PolishTrigger& Volume(float polishSpeed, std::vector<float> sceneSpeeds = {}, Vec3 at = {20, 0, 0}) {
    // The object stays inactive until its fields are set, so the component first comes alive with
    // the test's speeds and pay already in place.
    GameObject& o = world.CreateObject("TestVolume", &pms().gameObject());
    o.SetActive(false);
    o.AddComponent<BoxCollider>(Vec3{1, 1, 1}).SetTrigger(true);
    auto& pt = o.AddComponent<PolishTrigger>();
    pt.polishSpeed = polishSpeed;
    pt.moneyAmounter = 5;
    pt.meltSpeeds = std::move(sceneSpeeds);
    o.SetActive(true);
    // Detached only after activation: the volume comes alive as a child of the vehicle, then
    // stands where the test puts it, whatever the vehicle does.
    o.SetParent(nullptr, true);
    o.SetPosition(at);
    Step();
    return pt;
  }
  // Builds a diamond as the volume expects one: tag, kind, trigger collider and a renderer on a
  // child. It waits at z = -5, clear of the volume around z = 0, so nothing happens until In moves
  // it.
  GameObject& Diamond(int kind, float y = 0.3f, const char* tag = "MiniGameDiamond") {
    GameObject& d = world.CreateObject("FieldDiamond");
    d.SetTag(tag);
    auto& own = d.AddComponent<SingleDiamondMiniGame>();
    own.diamondNumber = kind;
    own.restColor = kRest;
    // The collider is sized in local units: 0.001 times the starting scale of 370 gives a box 0.37
    // wide in the world.
    d.AddComponent<BoxCollider>(Vec3::One() * 0.001f).SetTrigger(true);
    d.SetLocalScale(Vec3::One() * PolishTrigger::kNoMeltScale);
    world.CreateObject("Model", &d).AddComponent<MeshRenderer>().material.color = kRest;
    d.SetPosition({20, y, -5});
    return d;
  }
  static Color ColorOf(const GameObject& d) {
    return d.GetComponentInChildren<MeshRenderer>()->material.color;
  }
  // Moves the diamond in z only and runs one frame, in which the entry is handled. The height is
  // kept, so a snap by the volume shows up as a change of y.
  void In(GameObject& d) {
    d.SetPosition({20, d.position().y, 0});
    Step();
  }
  // The frame run here handles the exit, so the bars can be read as soon as this returns.
  void Out(GameObject& d) {
    d.SetPosition({20, d.position().y, -5});
    Step();
  }
};

// The total is the field divided by the product of the kind's melt value and the tool's effect,
// truncated and at least 1, but 0 when that product is 0. So 116 / (2 * 1.5) = 38.67 gives 38.
TEST_F(PolishingTest, TheBarTotalFollowsTheFieldTheKindAndTheTool) {
  Load();
  struct Case {
    int field;
    float melt, effect;
    int machine;
    int total;
  };
  const Case cases[] = {
      {116, 2, 1.5f, 1, 38},                         // 116 / 3, truncated
      {116, 1, 1, 0, 116},   {116, 2, 1.5f, 9, 38},  // a machine level beyond the tool effects takes the last
      {2, 1, 3, 1, 1},                               // 2 / 3 would be 0: counts as 1
      {0, 1, 1, 0, 1},       {116, 0, 1.5f, 1, 0},   // a kind that cannot melt never fills
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " / (" << c.melt << " * " << c.effect << ")");
    pms().totalAmounter = c.field;
    // The first row is indexed by kind, the second by machine level. The leading 1 is what level 0
    // reads, so c.effect counts only from level 1 up.
    pms().eh = {{c.melt}, {1, c.effect}};
    pms().currentMachineNumber = c.machine;
    EXPECT_EQ(pms().BarTotal(0), c.total);
  }
}

// A melt amount is the growth over the starting scale of 370 in units of 300: 670 gives 1, 970
// gives 2 and 220 gives -0.5. Dividing it by the kind's bar total gives the share added to the
// bar.
TEST_F(PolishingTest, AMeltAmountGoesToItsKindsBar) {
  Load();
  EXPECT_FLOAT_EQ(PolishTrigger::MeltAmount(670), 1);
  EXPECT_FLOAT_EQ(PolishTrigger::MeltAmount(370), 0);
  EXPECT_FLOAT_EQ(PolishTrigger::MeltAmount(970), 2);
  pms().totalAmounter = 116;
  // A single tool effect serves each machine level, since levels past the end take the last one.
  // The total is therefore 116 / (2 * 1.5), truncated to 38.
  pms().eh = {{2, 2, 2}, {1.5f}};
  pms().SetPercentage(PolishTrigger::MeltAmount(670), 1);
  EXPECT_FLOAT_EQ(gm().percentages[1], 1.0f / 38);
  pms().SetPercentage(PolishTrigger::MeltAmount(370), 1);
  EXPECT_FLOAT_EQ(gm().percentages[1], 1.0f / 38);
  pms().SetPercentage(PolishTrigger::MeltAmount(220), 1);  // shrunk below its start: the bar drops
  EXPECT_FLOAT_EQ(gm().percentages[1], 0.5f / 38);
  EXPECT_FLOAT_EQ(gm().percentages[0], 0);
}

TEST_F(PolishingTest, DiamondsMeltAtTheirKindsSpeedWhateverOrderTheyLeaveIn) {
  Load();
  // This volume stands 10 units away from the one under test, so the diamonds below never touch
  // it.
  EXPECT_EQ(Volume(1, {4}, {30, 0, 0}).meltSpeeds, (std::vector<float>{4, 1, 0.8f, 0.6f}))
      << "the scene's speeds stay in front of the shipped ones";
  PolishTrigger& pt = Volume(60);
  pms().totalAmounter = 100;
  // With melt values and tool effect at 1 the bar total equals the field, 100, which is the
  // divisor in the percentage checks below.
  pms().eh = {{1, 1, 1}, {1}};
  GameObject& fast = Diamond(0);
  GameObject& slow = Diamond(2);
  GameObject& stranger = Diamond(1, 0.3f, "Untagged");
  In(fast);
  In(slow);
  In(stranger);
  Step(30);
  // Melting runs from the frame of the entry on: 33 frames for the first, 32 for the second.
  const float perFrame = 60 * world.time().fixedDelta;
  EXPECT_NEAR(fast.localScale().y, 370 + 33 * perFrame, 1e-3f);
  EXPECT_NEAR(slow.localScale().z, 370 + 32 * perFrame * 0.6f, 1e-3f);
  EXPECT_FLOAT_EQ(fast.localScale().x, 370) << "x never melts";

  const float fastAtExit = fast.localScale().y;
  // The diamond that entered first leaves first. Its entries must go from both polishList and
  // numList, or the slow one would take over the speed of kind 0, 1 instead of 0.6. The bar is
  // credited on exit, from the scale before the pop shrinks it.
  Out(fast);
  EXPECT_FLOAT_EQ(gm().percentages[0], PolishTrigger::MeltAmount(fastAtExit) / 100);
  const float slowBefore = slow.localScale().y;
  Step(30);
  EXPECT_NEAR(slow.localScale().y - slowBefore, 30 * perFrame * 0.6f, 1e-3f)
      << "it keeps its own kind's speed";
  EXPECT_NEAR(fast.localScale().y, fastAtExit / 1.05f, 1e-2f)
      << "melting stops outside; only the pop is left";
  EXPECT_EQ(stranger.localScale(), Vec3::One() * 370) << "only field diamonds melt";
  Out(slow);
  EXPECT_TRUE(pt.polishList.empty() && pt.numList.empty());
  EXPECT_GT(gm().percentages[2], 0);
}

TEST_F(PolishingTest, TheTenthEntryAndEveryLaterOnePays) {
  Load();
  // A polish speed of 0 keeps the diamonds from growing, which leaves only the entries to count.
  PolishTrigger& pt = Volume(0);
  const int coins = gm().moneyGainedInLevel;
  const int taps = world.services().hapticTaps->taps();
  for (int i = 1; i <= 12; ++i) {
    GameObject& d = Diamond(0);
    In(d);
    // Entries 1 to 9 pay nothing, entry 10 is the first to pay and entry 12 the third, for 15
    // coins in total. Each paying entry also gives one haptic tap.
    const int paying = std::max(0, i - 9);
    EXPECT_EQ(gm().moneyGainedInLevel - coins, 5 * paying) << "entry " << i;
    EXPECT_EQ(world.services().hapticTaps->taps() - taps, paying) << "entry " << i;
  }
  // The counter stops at the threshold instead of starting over, which is why each entry after the
  // tenth pays too.
  EXPECT_EQ(pt.counter, PolishTrigger::kPayAfter);
}

// Each new diamond is put at the current snap height, which then moves by 0.001: down for ten
// entries, up for the next ten.
TEST_F(PolishingTest, ASnapHeightZigzagsAndARevisitMeltsAndCountsButIsNotSnappedAgain) {
  Load();
  PolishTrigger& pt = Volume(60);
  pms().totalAmounter = 100;
  pms().eh = {{1, 1, 1}, {1}};
  GameObject& first = Diamond(0, 0.3f);
  In(first);
  EXPECT_FLOAT_EQ(first.position().y, 0.3f);
  EXPECT_EQ(ColorOf(first), kRed);
  for (int i = 1; i < 10; ++i) {
    GameObject& d = Diamond(1, 0.5f);
    In(d);
    EXPECT_NEAR(d.position().y, 0.3f - 0.001f * static_cast<float>(i), 1e-6f) << "entry " << i;
  }
  // lastY already holds the height for the next diamond: the tenth was placed at 0.291, and the
  // step after it leaves 0.290 for the eleventh.
  EXPECT_NEAR(pt.lastY, 0.29f, 1e-6f);
  GameObject& eleventh = Diamond(1, 0.5f);
  In(eleventh);
  EXPECT_NEAR(eleventh.position().y, 0.29f, 1e-6f);
  EXPECT_NEAR(pt.lastY, 0.291f, 1e-6f) << "the next ten climb back";

  Out(first);
  const float afterFirst = gm().percentages[0];
  // Long enough for both the colour flash and the pop after the exit to finish, so the scale read
  // next is at rest.
  StepSeconds(1.4f);
  EXPECT_EQ(ColorOf(first), kRest) << "the flash returns to the kind's colour";
  const float grown = first.localScale().y;
  In(first);
  EXPECT_FLOAT_EQ(first.position().y, 0.3f) << "not snapped again";
  EXPECT_EQ(ColorOf(first), kRest) << "not flashed again";
  EXPECT_NEAR(pt.lastY, 0.292f, 1e-6f) << "but it counts toward the zigzag";
  EXPECT_EQ(pt.counter, PolishTrigger::kPayAfter);
  Step(10);
  EXPECT_GT(first.localScale().y, grown) << "and it melts again";
  const float atExit = first.localScale().y;
  Out(first);
  // The second exit adds the whole melt amount measured from 370, not just the growth since the
  // diamond came back.
  EXPECT_FLOAT_EQ(gm().percentages[0], afterFirst + PolishTrigger::MeltAmount(atExit) / 100);
}

class PayOutTest : public PolishingTest {
 protected:
  MiniGameScript* arena = nullptr;
  void SetUp() override {
    // Must be set before Load, which runs it to place the arena; until then the arena pointer is
    // null.
    course = [this](World& w) {
      arena = w.Spawn(content::MiniGameTemplate(), Vec3{0, 0, 60}).GetComponent<MiniGameScript>();
    };
    Load();
  }
};

TEST_F(PayOutTest, WonDiamondsLineUpAtTheirPointsAndJoinTheStackWithTheirKindsMaterial) {
  pms().SetMachine(0, arena);
  for (int kind : {0, 0, 0, 2}) pms().AddDiaomnd(kind);
  // Gives the won diamonds time to reach their points before their places are checked.
  StepSeconds(1);
  EXPECT_EQ(arena->collectedAmounts, (std::vector<int>{3, 0, 1}));
  EXPECT_EQ(arena->collectedTexts[0]->text, "X3");
  EXPECT_EQ(arena->collectedTexts[2]->text, "X1");
  ASSERT_EQ(pms().collectedDiamonds.size(), 4u);
  for (int n = 0; n < 3; ++n) {
    const GameObject& won = *pms().collectedDiamonds[static_cast<std::size_t>(n)];
    EXPECT_EQ(won.parent(), arena->diamondPositions[0].get());
    // Diamonds of one kind share a parent point and are spaced 0.0004 apart along x in the order
    // won, so the third sits at 0.0008.
    EXPECT_NEAR(won.localPosition().x, 0.0004f * static_cast<float>(n), 1e-7f);
    EXPECT_EQ(won.localScale(), Vec3::One());
  }

  const int before = stack().currentDiamondAmountInside;
  // Bars that are partly full make the reset on exit visible.
  gm().percentages = {0.5f, 0.25f, 0.75f};
  // A copy, because leaving the mini game empties the list while the objects themselves are still
  // checked below.
  const std::vector<Ref<GameObject>> won = pms().collectedDiamonds;
  pms().ExitMiniGame();
  StepSeconds(0.3f);
  EXPECT_EQ(stack().currentDiamondAmountInside, before + 4);
  const std::vector<Material> kinds = content::DiamondKindMaterials();
  const int expected[] = {0, 0, 0, 2};
  for (int i = 0; i < 4; ++i) {
    // The stack fills its slots in the order the diamonds were won, so the first new slot is at
    // the old amount, and the last of the four carries the material of kind 2.
    const GameObject& slot = *stack().diamondsInside[static_cast<std::size_t>(before + i)];
    EXPECT_EQ(slot.child(0)->GetComponent<MeshRenderer>()->material.color, kinds[expected[i]].color) << i;
  }
  EXPECT_EQ(arena->collectedAmounts, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(arena->collectedTexts[0]->text, "X3") << "the counters keep their text";
  EXPECT_EQ(gm().percentages, (std::vector<float>{0, 0, 0}));
  for (const Ref<GameObject>& w : won) {
    EXPECT_EQ(w->parent(), &pms().gameObject());
    EXPECT_FALSE(w->activeSelf()) << "they fly into the vehicle and are put away";
  }
  EXPECT_TRUE(pms().collectedDiamonds.empty());
  // The count for the level outlives the list it was built from.
  EXPECT_EQ(pms().diamondsWonInLevel, 4);
  EXPECT_EQ(pms().lastEntryMachineLevel, 0);
}

TEST_F(PayOutTest, AFullBarWinsADiamondAndRestartsFromNothing) {
  pms().SetMachine(0, arena);
  pms().totalAmounter = 100;
  pms().eh = {{1, 1, 1}, {1}};
  gm().percentages[0] = 0.98f;
  // With a bar total of 100, 5 adds 0.05 and takes the bar from 0.98 to 1.03. It restarts at 0,
  // not at 0.03, and the diamond is won within this very call, with no frame run.
  pms().SetPercentage(5, 0);  // + 0.05
  EXPECT_FLOAT_EQ(gm().percentages[0], 0) << "the excess is dropped";
  EXPECT_EQ(arena->collectedAmounts[0], 1);
  EXPECT_EQ(gm().currentGivenAmounts[0], 1);
  EXPECT_EQ(pms().collectedDiamonds.size(), 1u);
}

}  // namespace
}  // namespace facet::test

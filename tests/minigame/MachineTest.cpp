// The weapon machine: its thresholds, bar, label and models, its intake, the double shot's raise,
// and the model switch of the machine offers.
#include <gtest/gtest.h>

#include "level/Keys.h"
#include "minigame/MachineScript.h"
#include "minigame/MiniGameCollectTrigger.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PipeScript.h"
#include "minigame/WeaponSetter.h"
#include "minigame/WorldFillBar.h"
#include "platform/Collider.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"
#include "support/SceneFixture.h"

namespace facet::test {
namespace {

class MachineTest : public SceneFixture {
 protected:
  PrefsStore& prefs() { return *world.services().prefs; }

  // A machine with three weapon models, a bar, a label and a "new" marker, started by one frame.
  MachineScript& Machine(std::string_view powers, int sceneLevel = 0) {
    // The saved machine number must be set before this helper is called, because the machine takes
    // its start power from it during the frames stepped here. sceneLevel is the value a scene
    // would hold in `level` before the first feed.
    GameObject& o = world.CreateObject("Machine");
    auto& m = o.AddComponent<MachineScript>();
    m.defaultWeaponPowers = {"powers", "{\"weaponPowers\":" + std::string(powers) + "}"};
    m.level = sceneLevel;
    m.machineRenderer = Ref<GameObject>(&world.CreateObject("Body", &o));
    for (int i = 0; i < 3; ++i) {
      GameObject& model = world.CreateObject("Weapon", &o);
      // A size other than one shows that a revealed model returns to its own scale. Shown depends
      // on this value.
      model.SetLocalScale(Vec3::One() * 2);
      m.weaponsInside.emplace_back(&model);
    }
    m.fillBar = Ref<WorldFillBar>(&world.CreateObject("Bar", &o).AddComponent<WorldFillBar>());
    m.levelText = Ref<TextLabel>(&world.CreateObject("Label", &o).AddComponent<TextLabel>());
    m.newText = Ref<GameObject>(&world.CreateObject("New", &o));
    Step();
    // Gives the opening animations time to finish, since the tests compare scales and fill
    // exactly.
    StepSeconds(0.3f);
    return m;
  }
  void Feed(MachineScript& m, int n) {
    // Power arrives one unit at a time, as it does from bodies, so each threshold on the way is
    // passed in turn. The wait then lets bar, label and models settle.
    for (int i = 0; i < n; ++i) m.AddPower(1);
    StepSeconds(0.3f);
  }
  // The weapon models at full size.
  static std::vector<int> Shown(const MachineScript& m) {
    std::vector<int> out;
    for (std::size_t i = 0; i < m.weaponsInside.size(); ++i) {
      // An exact match on purpose: a model still growing or shrinking is not counted as shown.
      if (m.weaponsInside[i]->localScale() == Vec3::One() * 2) out.push_back(static_cast<int>(i));
    }
    return out;
  }
};

TEST_F(MachineTest, FeedsClimbTheThresholds) {
  MachineScript& m = Machine("[0,10,30,60]");
  EXPECT_FLOAT_EQ(m.currentPower, 0);
  EXPECT_EQ(m.levelText->text, "Level 1");
  EXPECT_FLOAT_EQ(m.fillBar->fillAmount, 0);
  EXPECT_EQ(Shown(m), std::vector<int>{0});

  // Reaching a threshold exactly is enough for its weapon, and the bar starts again from empty:
  // (10 - 10) / (30 - 10) = 0.
  Feed(m, 10);
  EXPECT_EQ(m.levelText->text, "Level 2");
  EXPECT_FLOAT_EQ(m.fillBar->fillAmount, 0);
  EXPECT_EQ(Shown(m), std::vector<int>{1});
  EXPECT_EQ(m.level, 1);

  // The bar measures progress between the two neighbouring thresholds, not from zero: (25 - 10) /
  // (30 - 10) = 0.75.
  Feed(m, 15);
  EXPECT_FLOAT_EQ(m.fillBar->fillAmount, 0.75f);
  EXPECT_EQ(m.level, 1);

  // 60 is the last threshold, so there is no next step to measure and the bar stays full. Four
  // thresholds over three models also make the level, 3, run past the last model, 2.
  Feed(m, 35);
  EXPECT_EQ(m.levelText->text, "Level 4");
  EXPECT_FLOAT_EQ(m.fillBar->fillAmount, 1);
  EXPECT_EQ(m.level, 3) << "the tool number is not clamped to the models";
  EXPECT_EQ(m.currentWeaponNumber, 2) << "the shown weapon is";
  EXPECT_EQ(Shown(m), std::vector<int>{2});
}

TEST_F(MachineTest, TheSavedMachineNumberGivesTheStartPower) {
  // The saved number picks a threshold as the start power: entry 2 is 30, which is shown as "Level
  // 3" because the label counts from one.
  keys::CurrentMachineNum.Set(prefs(), 2);
  MachineScript& m = Machine("[0,10,30,60]", 7);
  EXPECT_FLOAT_EQ(m.currentPower, 30);
  EXPECT_EQ(m.levelText->text, "Level 3");
  EXPECT_FLOAT_EQ(m.fillBar->fillAmount, 0);
  EXPECT_EQ(Shown(m), std::vector<int>{2});
  EXPECT_EQ(m.level, 7) << "only a feed writes the level";
  // One feed makes 31, still short of 60, so the scene's 7 is replaced by index 2.
  Feed(m, 1);
  EXPECT_EQ(m.level, 2);

  keys::CurrentMachineNum.Set(prefs(), 9);  // beyond the list: the last threshold
  m.SetLevel();
  EXPECT_FLOAT_EQ(m.currentPower, 60);
  EXPECT_EQ(m.levelText->text, "Level 4");
}

TEST_F(MachineTest, TheDoubleShotRaisesTheThresholdsOnceAndResetsThePower) {
  world.services().remoteConfig->LoadDocument(R"({"double_shot_increase_multiplier_mini_game": 1.5})");
  MachineScript& m = Machine("[0,10,30,55]");
  Feed(m, 20);
  m.IncreaseDifficulty();
  // Each threshold is multiplied by 1.5, and 55 * 1.5 = 82.5 is expected as 82.
  EXPECT_EQ(m.powerNeededForEachWeapon, (std::vector<int>{0, 15, 45, 82}));
  EXPECT_FLOAT_EQ(m.currentPower, 0);
  Feed(m, 5);
  // The second call must not multiply again, which would turn 15 into 22, but it still drops the 5
  // units fed in between.
  m.IncreaseDifficulty();
  EXPECT_EQ(m.powerNeededForEachWeapon, (std::vector<int>{0, 15, 45, 82}));
  EXPECT_FLOAT_EQ(m.currentPower, 0);
  StepSeconds(0.3f);
  EXPECT_EQ(m.levelText->text, "Level 1") << "the power fed before is dropped";
}

TEST_F(MachineTest, AThresholdOutOfReachStaysOutOfReachWhenRaised) {
  world.services().remoteConfig->LoadDocument(R"({"double_shot_increase_multiplier_mini_game": 3})");
  MachineScript& m = Machine("[0,10,1000000000,2147483647]");
  m.IncreaseDifficulty();
  // 1000000000 * 3 does not fit an int, so the result stops at the largest int. Wrapped around, it
  // could turn negative, and the weapon would be reached at once.
  EXPECT_EQ(m.powerNeededForEachWeapon, (std::vector<int>{0, 30, 2147483647, 2147483647}));
  // Exactly the raised first step: level 1 is reached and the capped ones stay closed.
  Feed(m, 30);
  EXPECT_EQ(m.level, 1);
}

TEST_F(MachineTest, AWeaponBeyondTheBestEverIsMarkedNewOnce) {
  MachineScript& first = Machine("[0,10,30,60]");
  EXPECT_FALSE(first.newText->activeSelf());
  Feed(first, 10);
  EXPECT_TRUE(first.newText->activeSelf());
  // The best level is kept in the prefs, which belong to the world's services and outlive the
  // machine. That is why the second machine, with the same ten feeds, shows no marker.
  EXPECT_EQ(keys::MaxLevel.Get(prefs()), 1);

  world.DestroyNow(first.gameObject());  // a later level, the same progress
  MachineScript& later = Machine("[0,10,30,60]");
  Feed(later, 10);
  EXPECT_FALSE(later.newText->activeSelf());
  EXPECT_EQ(keys::MaxLevel.Get(prefs()), 1);
}

TEST_F(MachineTest, TheFillRuleNeverDividesByAZeroStep) {
  struct Case {
    std::vector<int> thresholds;
    float power;
    int index;
    float fill;
  };
  // The index is the last threshold reached, so at 10 the list 0, 10, 10, 30 gives index 2, and at
  // 20 the fill is (20 - 10) / (30 - 10) = 0.5. With 5, 5, 12 the power 3 is below the first entry
  // while the first step is zero wide, so a plain division would fail there. Past the last entry
  // the bar is full; an empty list gives index 0 and fill 0.
  const Case cases[] = {
      {{0, 10, 30, 60}, 25, 1, 0.75f},
      {{0, 10, 10, 30}, 10, 2, 0},  // equal neighbours are reached together
      {{0, 10, 10, 30}, 20, 2, 0.5f},
      // below the first: an empty bar, not a negative one
      {{5, 12}, 3, 0, 0},
      {{5, 5, 12}, 3, 0, 0},
      {{0, 10}, 99, 1, 1},
      {{}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.thresholds.size() << " thresholds at " << c.power);
    EXPECT_EQ(MachineScript::WeaponIndex(c.thresholds, c.power), c.index);
    EXPECT_FLOAT_EQ(MachineScript::Fill(c.thresholds, c.power), c.fill);
  }
}

TEST_F(MachineTest, FeedsShakeTheBodyOnceAtATimeAndItSettlesBack) {
  MachineScript& m = Machine("[0,10,30,60]");
  GameObject& body = *m.machineRenderer;
  m.AddPower(1);
  EXPECT_TRUE(m.shaking);
  Step(6);  // 0.1 s: tilted, growing
  EXPECT_GT(body.localScale().x, 1.0f);
  // A feed during a shake still counts towards the power, as the 2 at the end shows, but leaves
  // the running shake alone.
  m.AddPower(1);  // no second shake
  StepSeconds(0.45f);
  EXPECT_FALSE(m.shaking);
  EXPECT_NEAR(body.localScale().x, 1, 1e-4f);
  EXPECT_NEAR(body.localPosition().y, 0, 1e-4f);
  EXPECT_FLOAT_EQ(m.currentPower, 2);
}

// An intake over a machine in an arena, and a body flying through it.
class IntakeTest : public MachineTest {
 protected:
  MiniGameScript* arena = nullptr;
  MachineScript* machine = nullptr;

  GameObject& Intake(Vec3 at) {
    // Placed below the arena: feeding the machine through this intake is also expected to reveal
    // one piece of the arena's stock.
    GameObject& o = world.CreateObject("Intake", &arena->gameObject());
    o.SetPosition(at);
    o.AddComponent<BoxCollider>(Vec3{2, 2, 2}).SetTrigger(true);
    o.AddComponent<MiniGameCollectTrigger>()._machineScripter = Ref<MachineScript>(machine);
    return o;
  }
  GameObject& Body(const char* tag, Vec3 at) {
    GameObject& b = world.CreateObject("Body");
    b.SetTag(tag);
    b.SetPosition(at);
    // The body's collider is what an intake switches off when it takes the body, so both tests of
    // `enabled` below depend on it.
    b.AddComponent<SphereCollider>(0.2f).SetTrigger(true);
    return b;
  }
  void SetUp() override {
    GameObject& root = world.CreateObject("Arena");
    arena = &root.AddComponent<MiniGameScript>();
    GameObject& origin = world.CreateObject("Stock", &root);
    arena->diamondStartPoision = Ref<GameObject>(&origin);
    arena->singleDiamondPrefab = {"Stock", [](GameObject&) {}};
    // Eight pieces of stock, more than the single feed expected, so an unwanted second feed would
    // show in dNummer.
    arena->xAmount = arena->yAmount = arena->zAmount = 2;
    // Comes last because Machine steps frames, and the arena has to have its origin, template and
    // sizes before its first frame.
    machine = &Machine("[0,10,30,60]");
  }
};

TEST_F(IntakeTest, ABodyFeedsOnlyTheFirstIntakeItMeets) {
  Intake({0, 0, 5});
  Intake({0, 0, 8});
  GameObject& fed = Body("CollectedDiamond", {0, 0, 0});
  GameObject& other = Body("RoadCollectable", {3, 0, 0});
  // 60 steps of 0.25 carry the body from z 0 to 15, past the intakes at 5 and 8, in steps small
  // enough to overlap each of them. The other body follows 0.5 behind on the same line and differs
  // only in its tag.
  for (int i = 0; i < 60; ++i) {  // both fly through both intakes
    fed.Translate({0, 0, 0.25f});
    other.SetPosition({0, 0, fed.position().z - 0.5f});
    Step();
  }
  EXPECT_FLOAT_EQ(machine->currentPower, 1);
  EXPECT_EQ(arena->dNummer, 1);
  // Switching the collider off at the first intake is what keeps the second from counting the body
  // again; otherwise the power would be 2.
  EXPECT_FALSE(fed.GetComponent<Collider>()->enabled());
  StepSeconds(0.25f);
  EXPECT_EQ(fed.localScale(), Vec3::Zero());
  EXPECT_TRUE(other.GetComponent<Collider>()->enabled());
}

TEST_F(MachineTest, TheMachineModelsFollowTheSavedNumber) {
  struct Case {
    int saved;
    bool next;
    int shown;
  };
  // The result is kept within the three models: saved 2 plus one for `next` would be 3 and stays
  // at 2, and -3 becomes 0.
  const Case cases[] = {{0, false, 0}, {1, true, 2}, {2, true, 2}, {-3, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved << (c.next ? " next" : ""));
    keys::CurrentMachineNum.Set(prefs(), c.saved);
    GameObject& group = world.CreateObject("Group");
    // Kept inactive while it is put together, so that the setter first wakes with its flag and its
    // whole model list in place.
    group.SetActive(false);
    auto& setter = group.AddComponent<WeaponSetter>();
    setter.nextWeapon = c.next;
    for (int i = 0; i < 3; ++i) setter.machinesInside.emplace_back(&world.CreateObject("Model", &group));
    group.SetActive(true);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(setter.machinesInside[static_cast<std::size_t>(i)]->activeSelf(), i == c.shown);
    world.DestroyNow(group);
  }
}

TEST_F(MachineTest, ThePipeLagsSidewaysAndFollowsExactlyInHeightAndDepth) {
  GameObject& target = world.CreateObject("Vehicle");
  GameObject& pipe = world.CreateObject("Pipe", &target);
  pipe.SetLocalPosition({0, -1, -2});
  GameObject& part = world.CreateObject("Part", &pipe);
  part.SetLocalPosition({0, 1, 0});
  // Switched off until the component has its target and parts, because the offset and the parts'
  // poses are taken when it becomes active.
  pipe.SetActive(false);
  auto& feed = pipe.AddComponent<PipeScript>();
  feed.target = Ref<GameObject>(&target);
  feed.xFollowSpeeder = 6;
  feed.posTransforms = {Ref<GameObject>(&part)};
  pipe.SetActive(true);
  EXPECT_EQ(pipe.parent(), nullptr) << "it leaves its target to be able to lag";
  // Target position minus pipe position: (0, 0, 0) - (0, -1, -2).
  EXPECT_EQ(feed.offset, (Vec3{0, 1, 2}));
  feed.active = true;

  target.SetPosition({3, 0.5f, 10});
  Step();
  // The sideways share covered in one step, with 6 being xFollowSpeeder. From x 0 towards 3 the
  // pipe gets 3 * t, while height and depth jump at once to 0.5 - 1 = -0.5 and 10 - 2 = 8.
  const float t = world.time().fixedDelta * 6;
  EXPECT_NEAR(pipe.position().x, 3 * t, 1e-5f);
  EXPECT_FLOAT_EQ(pipe.position().y, -0.5f);
  EXPECT_FLOAT_EQ(pipe.position().z, 8);
  // Each step closes a share of the gap that is left, so the pipe only approaches x 3, hence the
  // tolerance.
  StepSeconds(2);
  EXPECT_NEAR(pipe.position().x, 3, 1e-3f);

  feed.active = false;
  target.SetPosition({0, 0, 20});
  Step();
  // Following the target would have put it at 20 - 2 = 18.
  EXPECT_FLOAT_EQ(pipe.position().z, 8) << "an inactive pipe stays";
  part.SetLocalPosition({5, 5, 5});
  // Puts the part back to the local pose it had when the pipe was activated, and does so even
  // while the pipe is inactive.
  feed.SetPoses();
  EXPECT_EQ(part.localPosition(), (Vec3{0, 1, 0}));
}

}  // namespace
}  // namespace facet::test

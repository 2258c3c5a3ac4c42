// A whole visit with the real vehicle: the pipe feeds the machine on the way in, the entry hands
// the vehicle over with the machine's tool, the field is polished, and the won diamonds join the
// stack at the exit.
#include <algorithm>

#include "ambient/Mover.h"
#include "content/ArenaTemplate.h"
#include "level/Keys.h"
#include "minigame/CollectTrigger.h"
#include "minigame/MachineScript.h"
#include "minigame/MiniGameScript.h"
#include "minigame/PipeScript.h"
#include "minigame/PlayerMiniGameScript.h"
#include "runner/CameraFollow.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

constexpr float kArenaZ = 60;

class ArenaVisitTest : public RunFixture {
 protected:
  MiniGameScript* arena = nullptr;
  MachineScript* machine = nullptr;

  void SetUp() override {
    course = [this](World& w) {
      GameObject& root = w.Spawn(content::MiniGameTemplate(), Vec3{0, 0, kArenaZ});
      arena = root.GetComponent<MiniGameScript>();
      machine = root.GetComponentInChildren<MachineScript>();
    };
  }
  PlayerMiniGameScript& pms() { return *PlayerMiniGameScript::instance; }
  PipeScript& pipe() { return *stack().pipe->GetComponent<PipeScript>(); }
  CollectTrigger& intake() { return *pipe().ct; }
  // Runs until the vehicle's z passes `z`.
  void DriveTo(float z) {
    for (int guard = 0; guard < 60 * 60 && vehicle().position().z < z; ++guard) Step();
  }
  // A body on the road where the vehicle will pass.
  GameObject& RoadBody(float z) {
    GameObject& b = world.Spawn(content::RoadCollectableTemplate(), Vec3{0, 0.3f, z});
    return b;
  }
};

TEST_F(ArenaVisitTest, TheStripFeedsTheMachineBeforeTheEntryAndTheVisitPaysOut) {
  keys::CurrentMachineNum.Set(prefs(), 0);
  Load();
  gm().collectableGoPositions.assign(content::kCollectableGoPositions.begin(),
                                     content::kCollectableGoPositions.end());
  StartRun();
  EXPECT_TRUE(pipe().active && intake().active) << "the pipe starts with the run";

  int levelAtEntry = -1;
  for (int guard = 0; guard < 60 * 20 && !runner().onMiniGame; ++guard) {
    levelAtEntry = machine->level;
    Step();
  }
  ASSERT_TRUE(runner().onMiniGame);
  EXPECT_EQ(intake().collected, 30) << "a vehicle down the middle takes the whole strip";
  // Start power 5 plus 30 bodies: the thresholds of the shipped tuning give weapon 3 at 35.
  EXPECT_FLOAT_EQ(machine->currentPower, 35);
  EXPECT_EQ(levelAtEntry, 3);
  EXPECT_EQ(pms().lastEntryMachineLevel, 3);
  EXPECT_TRUE(pms().miniGameObjects[3]->activeSelf());
  EXPECT_FALSE(pms().miniGameObjects[0]->activeSelf());
  EXPECT_EQ(arena->dNummer, 30);
  EXPECT_FALSE(pipe().active || intake().active) << "the pipe rests in the arena";
  EXPECT_EQ(pms().totalAmounter, 116);

  // Over the common columns and through the arena.
  Touch(0.5f);
  Step();
  Drag(content::kPolishLaneX / runner().sensitivity, 20);
  const int before = stack().currentDiamondAmountInside;
  DriveTo(kArenaZ + content::kArenaLength + 1);
  Release();
  Step();
  EXPECT_FALSE(runner().onMiniGame);
  EXPECT_GE(pms().diamondsWonInLevel, 3) << "a visit wins a handful";
  EXPECT_EQ(stack().currentDiamondAmountInside, before + pms().diamondsWonInLevel);
  EXPECT_TRUE(pipe().active && intake().active) << "and the pipe is back";
  EXPECT_GT(gm().moneyGainedInLevel, 0) << "polishing pays";
}

// The entry turns the camera to the arena's view and puts the arena's covers away; the exit puts
// its last pieces away and turns the camera back.
TEST_F(ArenaVisitTest, TheEntryAndTheExitChangeTheViewAndPutTheArenasPiecesAway) {
  Load();
  const CameraFollow& follow = *world.mainCamera()->GetComponent<CameraFollow>();
  ASSERT_FALSE(arena->closeObjects.empty());
  ASSERT_FALSE(arena->finalCloseObjects.empty());
  auto allAway = [](const std::vector<Ref<GameObject>>& objects) {
    return std::all_of(objects.begin(), objects.end(),
                       [](const Ref<GameObject>& o) { return o->localScale().x < 1e-4f; });
  };
  StartRun();
  for (int guard = 0; guard < 60 * 20 && !runner().onMiniGame; ++guard) Step();
  ASSERT_TRUE(runner().onMiniGame);
  StepSeconds(0.55f);
  EXPECT_NEAR(Distance(follow.offset, follow._camValues[1].Offset), 0, 1e-3f);
  EXPECT_TRUE(allAway(arena->closeObjects));
  EXPECT_FALSE(allAway(arena->finalCloseObjects));
  DriveTo(kArenaZ + content::kArenaLength + 1);
  ASSERT_FALSE(runner().onMiniGame);
  StepSeconds(0.55f);
  EXPECT_TRUE(allAway(arena->finalCloseObjects));
  EXPECT_NEAR(Distance(follow.offset, follow._camValues[0].Offset), 0, 1e-3f);
}

TEST_F(ArenaVisitTest, ThePipeTakesBodiesOnlyWhileOnAndLaunchesThemEvenPastTheFinish) {
  Load();
  StartRun();
  GameObject& ignored = RoadBody(12);
  intake().active = false;
  DriveTo(16);
  EXPECT_TRUE(ignored.GetComponent<Collider>()->enabled());
  EXPECT_EQ(ignored.parent(), nullptr);

  intake().active = true;
  GameObject& taken = RoadBody(22);
  DriveTo(25.5f);
  EXPECT_EQ(taken.parent(), &intake().gameObject());
  EXPECT_FALSE(taken.GetComponent<Collider>()->enabled());
  runner().finishLinePassed = true;  // the run ends inside the pipe
  StepSeconds(1.4f);
  EXPECT_EQ(taken.parent(), nullptr);
  EXPECT_TRUE(taken.CompareTag("CollectedDiamond"));
  EXPECT_EQ(taken.layer(), CollectTrigger::kLaunchLayer);
  EXPECT_TRUE(taken.GetComponent<Collider>()->enabled());
  EXPECT_EQ(taken.localScale(), Vec3::Zero()) << "it shrank away on the way out";
  ASSERT_NE(taken.GetComponent<Mover>(), nullptr);
  EXPECT_TRUE(taken.GetComponent<Mover>()->move);
  EXPECT_GT(taken.position().z, vehicle().position().z) << "it leaves the pipe ahead of the vehicle";
}

TEST_F(ArenaVisitTest, ADoubleShotRaisesTheMachinesThresholds) {
  ASSERT_TRUE(remote().LoadDocument(R"({"double_shot_increase_multiplier_mini_game": 2})"));
  Load();
  const std::vector<int> before = machine->powerNeededForEachWeapon;
  runner().OpenSeconRoller();
  ASSERT_EQ(machine->powerNeededForEachWeapon.size(), before.size());
  EXPECT_EQ(machine->powerNeededForEachWeapon[1], before[1] * 2);
  EXPECT_TRUE(machine->difIncreased);
}

}  // namespace
}  // namespace facet::test

// The level scene: it builds the shipped level at the saved position, and its templates carry
// the tags, layers and trigger volumes the course's behaviours look for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "combat/SingleDoorScript.h"
#include "content/ArenaTemplate.h"
#include "content/Layers.h"
#include "content/MainScene.h"
#include "content/Resources.h"
#include "content/Templates.h"
#include "course/LevelInitilazier.h"
#include "level/Keys.h"
#include "level/LevelFile.h"
#include "platform/Collider.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

// The saved position goes into the prefs before the scene loads, because loading is what makes the
// builder pick and build a level; set afterwards it would not affect this scene. The services are
// declared ahead of the world that holds a pointer to them, so they are destroyed after it.
TEST(MainSceneTest, BuildsTheShippedLevelAtTheSavedPosition) {
  Services services = Services::ForTests();
  keys::LevelPref.Set(*services.prefs, 5);
  World world(&services);
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);
  ASSERT_NE(LevelInitilazier::instance, nullptr);
  const LevelInitilazier& builder = *LevelInitilazier::instance;
  EXPECT_EQ(builder.levelJsons.size(), std::size(content::kLevelFiles));
  EXPECT_EQ(builder.builtPosition(), 5);
  // A built file of -1 stands for no level, as the missing-folder test below shows, so 0 is the
  // lowest index that proves something was built.
  ASSERT_GE(builder.builtFile(), 0);

  // Finding the file takes two lookups: position 5 gives an entry of the funnel list, and that
  // entry indexes the file names. The test reads and parses the file itself, so the builder's
  // level is compared with a second reading and not with its own state.
  std::ifstream in(content::ShippedDataFolder() / "levels/LevelJsons" /
                   (std::string(content::kLevelFiles[builder.funnelList[5]]) + ".json"));
  std::ostringstream text;
  text << in.rdbuf();
  auto level = level::ReadLevelFile(text.str());
  ASSERT_TRUE(level);
  EXPECT_EQ(builder._currentLevel, *level);
  // Every door position must have become exactly one door script, whatever kind of door it is; a
  // skipped or doubled door changes the count.
  EXPECT_EQ(world.FindAll<SingleDoorScript>().size(), level->DoorPositions.size());
  ASSERT_NE(world.FindWithTag("FinishPrefab"), nullptr);
  EXPECT_EQ(world.FindWithTag("FinishPrefab")->position(), level->finishPosition);
  EXPECT_NE(world.mainCamera(), nullptr);
  world.StepFrames(3);  // the course runs its first frames
}

// The world here also has no services, so the scene has to load without saved progress as well as
// without level files.
TEST(MainSceneTest, AMissingDataFolderStillGivesAScene) {
  test::TempDir empty;
  test::LogCapture log;
  // The data folder is a global setting, so it has to point at the empty folder before the load,
  // which is when the files are looked for.
  content::SetShippedDataFolder(empty.path());
  World world;
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);
  // The folder is put back before the first ASSERT, since a failing ASSERT returns at once and
  // would leave the empty folder set for later tests.
  content::SetShippedDataFolder({});
  ASSERT_NE(LevelInitilazier::instance, nullptr);
  EXPECT_EQ(LevelInitilazier::instance->builtFile(), -1);
  EXPECT_NE(world.FindWithTag("FinishPrefab"), nullptr);  // an empty course, but a whole one
  EXPECT_GT(log.Count(LogLevel::Error), 0);
}

// The trigger volumes of a spawned template: tag -> layer, for every trigger collider in it.
std::multimap<std::string, int> Triggers(const Template& tmpl) {
  // The template gets a world of its own, so nothing else can add triggers. Tags and layers are
  // copied out because the objects die with the world on return. A multimap keeps every trigger
  // when several share a tag.
  World world;
  GameObject& root = world.Spawn(tmpl, Vec3{});
  std::multimap<std::string, int> out;
  for (Collider* c : root.GetComponentsInChildren<Collider>()) {
    // Tag and layer come from the object holding the collider, not from the root, so one template
    // can carry several kinds of volume, as the finish does with "Finish" and "Winner".
    if (c->isTrigger()) out.emplace(c->gameObject().tag(), c->gameObject().layer());
  }
  return out;
}

// The volumes listed for a template are a minimum: further triggers are allowed, but each listed
// tag must be found on its listed layer.
TEST(MainSceneTest, TemplatesCarryTheVolumesTheCourseLooksFor) {
  struct Case {
    Template tmpl;
    std::vector<std::pair<std::string, int>> volumes;  // tag and layer of each that must be there
  };
  const Case cases[] = {
      {content::DoorTemplate(), {{"Door", layers::kDoor}, {"DoorArea", layers::kDoor}}},
      {content::PervaneDoorTemplate(), {{"Door", layers::kDoor}, {"DoorArea", layers::kDoor}}},
      {content::ClimberDoorTemplate(), {{"DoorArea", layers::kDoor}, {"IncreaseEnter", layers::kDefault}}},
      {content::MiniGameTemplate(),
       {{"MiniGameEnterTrigger", layers::kDefault}, {"MiniGameExitTrigger", layers::kDefault}}},
      {content::FinishTemplate(), {{"Finish", layers::kDefault}, {"Winner", layers::kDefault}}},
      {content::BasilamazTemplate(), {{"Basilamaz", layers::kBasilamaz}}},
      {content::MultiplierTemplate(), {{"MultiplierZone", layers::kMultiplier}}},
      {content::ReverseMultiplierTemplate(), {{"ReverseMultiplier", layers::kMultiplier}}},
      {content::TumsekMultiplierTemplate(),
       {{"MultiplierZone", layers::kMultiplier}, {"IncreaseEnter", layers::kDefault}}},
      {content::DoublerTemplate(), {{"Doubler", layers::kDoubler}}},
      {content::InGameVarilTemplate(),
       {{"InGameVarilArea", layers::kDefault}, {"InGameVarilReward", layers::kDefault}}},
      {content::PropellerTemplate(),
       {{"PervaneZone", layers::kDefault}, {"PervaneGround", layers::kPervane}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmpl.name);
    auto found = Triggers(c.tmpl);
    for (const auto& [tag, layer] : c.volumes) {
      // One trigger with both the right tag and the right layer is enough. If "Door" occurs on the
      // default layer and again on the door layer, the case passes; a tag that does not occur
      // gives an empty range and fails.
      auto [from, to] = found.equal_range(tag);
      bool onLayer = false;
      for (auto it = from; it != to; ++it) onLayer = onLayer || it->second == layer;
      EXPECT_TRUE(onLayer) << tag << " on layer " << layer;
    }
  }

  World world;  // the road and the final area are ground the diamonds press into
  EXPECT_TRUE(world.Spawn(content::PlatformTemplate(), Vec3{}).CompareTag("Ground"));
  GameObject& finish = world.Spawn(content::FinishTemplate(), Vec3{});
  EXPECT_NE(finish.FindChild("FinalAlani"), nullptr);
  EXPECT_EQ(finish.FindChild("FinalAlani")->layer(), layers::kGround);
  auto* climber = world.Spawn(content::ClimberDoorTemplate(), Vec3{}).GetComponent<SingleDoorScript>();
  EXPECT_TRUE(climber->climberDoor && !climber->pervaneDoor);
  EXPECT_TRUE(
      world.Spawn(content::PervaneDoorTemplate(), Vec3{}).GetComponent<SingleDoorScript>()->pervaneDoor);
}

}  // namespace
}  // namespace facet

// The level exporter on authoring scenes: what it takes, what it skips, what it detaches, and
// the failures that write no file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "course/AuthoringScene.h"
#include "course/LevelSaver.h"
#include "level/LevelFile.h"
#include "platform/World.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

// An export without an active finish fails, so nearly every scene here needs this object. It has
// no trailing comma and therefore goes last in the list; the objects before it bring their own.
constexpr const char* kFinish =
    R"({"name": "Finish", "tag": "FinishPrefab", "position": {"x": 0, "y": 0, "z": 200}})";

// The parts are joined as they are, without escaping, so a name must already be valid inside a
// JSON string. The scene name matters because the exported file is named after it.
std::string Scene(std::string objects, std::string name = "Test") {
  return R"({"scene": ")" + name + R"(", "objects": [)" + objects + "]}";
}

// Binary mode keeps line ends as they were written, so comparisons are byte for byte. A file that
// can't be opened gives an empty string.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test loads a scene text into the world, exports it into its own temporary folder and checks
// the file or the error. Export does the whole round trip and hands back the level as the reader
// sees it.
class LevelSaverTest : public ::testing::Test {
 protected:
  World world;
  test::TempDir data;
  test::LogCapture log;  // the exporter names every platform

  // The exporter doesn't make this folder itself and fails without it, so it has to exist before
  // any export.
  void SetUp() override { std::filesystem::create_directory(data / "LevelJsons"); }

  // The name "fallback" is used only when the text has no "scene" key. A failed ASSERT leaves this
  // function but not the test that called it.
  void Load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(level::LoadAuthoringScene(world, text, "fallback", &error)) << error;
  }
  LevelData Export(const std::string& text) {
    Load(text);
    std::string error;
    auto file = LevelSaver::SaveLevel(world, data.path(), &error);
    EXPECT_TRUE(file) << error;
    // The failure is already recorded; returning an empty level avoids reading a path that isn't
    // there.
    if (!file) return {};
    EXPECT_EQ(*file, data / "LevelJsons" / (world.sceneName() + ".json"));
    // Reading the file back with the level reader checks two things at once: the values, and that
    // the exporter writes what the reader accepts.
    auto level = level::ReadLevelFile(ReadText(*file), &error);
    EXPECT_TRUE(level) << error;
    return level.value_or(LevelData{});
  }
};

TEST_F(LevelSaverTest, AnEmptySceneExportsEmptyListsAndTheFinish) {
  Load(Scene(kFinish, "Empty"));
  ASSERT_TRUE(LevelSaver::SaveLevel(world, data.path()));
  LevelData want;
  want.finishPosition = {0, 0, 200};
  // The file is the writer's text plus one line end, compared as a whole, so an extra or missing
  // key would show as well.
  EXPECT_EQ(ReadText(data / "LevelJsons/Empty.json"), level::WriteLevelFile(want) + "\n");
}

TEST_F(LevelSaverTest, TakesOnlyWhatIsActiveInTheHierarchyInSceneOrder) {
  // The switched-off objects carry amounts 99 and 98, a platform and a finish, so each would be
  // easy to spot in the lists. The finish that is off comes before the active one, which catches
  // an exporter that takes the first finish it meets.
  LevelData d = Export(Scene(R"(
    {"name": "Gates", "position": {"x": 0, "y": 0, "z": 30}, "children": [
      {"name": "A", "position": {"x": -1.55, "y": 0, "z": 0},
       "components": {"SingleDoorScript": {"_doorType": 2, "amount": -4, "lockPower": 6, "closedDoor": true}}},
      {"name": "Off", "active": false, "components": {"SingleDoorScript": {"amount": 99}}},
      {"name": "B", "position": {"x": 1.55, "y": 0, "z": 0},
       "components": {"SingleDoorScript": {"amount": 7, "pervaneDoor": true, "climberDoor": true}}}]},
    {"name": "Parked", "active": false, "children": [
      {"name": "Under a switched-off parent", "components": {"SingleDoorScript": {"amount": 98}}},
      {"name": "Road off", "tag": "Platform"},
      {"name": "Finish off", "tag": "FinishPrefab"}]},
    {"name": "Road", "tag": "Platform", "position": {"x": 0, "y": 0, "z": 50}, "scale": {"x": 6.4, "y": 1, "z": 100}},
    {"name": "Doubler", "position": {"x": 1, "y": 0, "z": 20}, "components": {"Doubler": {}}},
    {"name": "Arena", "position": {"x": 0, "y": 0, "z": 80}, "components": {"MiniGameScript": {}}},
    {"name": "No press", "tag": "Basilamaz", "position": {"x": 0, "y": 0, "z": 40}, "scale": {"x": 3, "y": 1, "z": 5}},
    {"name": "Faster", "tag": "MultiplierZone", "position": {"x": 0, "y": 0, "z": 45}, "scale": {"x": 12, "y": 1, "z": 8}},
    )" + std::string(kFinish)));
  // The gates sit at z 0 under a parent at z 30, so these are world positions.
  EXPECT_EQ(d.DoorPositions, (std::vector<Vec3>{{-1.55f, 0, 30}, {1.55f, 0, 30}}));
  EXPECT_EQ(d.doorAmount, (std::vector<float>{-4, 7}));
  // The second gate names no lock power and no kind, so it exports the defaults, 0 and Amount. A
  // list still gets an entry for each gate, which keeps the lists the same length.
  EXPECT_EQ(d.lockAmount, (std::vector<float>{6, 0}));
  EXPECT_EQ(d.closedDoor, (std::vector<bool>{true, false}));
  EXPECT_EQ(d.doorTypes, (std::vector<DoorType>{DoorType::FirePower, DoorType::Amount}));
  EXPECT_EQ(d.pervaneDoor, (std::vector<bool>{false, true}));  // both flags stay as they are
  EXPECT_EQ(d.climberDoor, (std::vector<bool>{false, true}));
  EXPECT_EQ(d.platformScales, (std::vector<Vec3>{{6.4f, 1, 100}}));
  EXPECT_EQ(d.doublerPositions, (std::vector<Vec3>{{1, 0, 20}}));
  EXPECT_EQ(d.miniGamePositions, (std::vector<Vec3>{{0, 0, 80}}));
  EXPECT_EQ(d.basilamazScales, (std::vector<Vec3>{{3, 1, 5}}));
  EXPECT_EQ(d.multiplierScales, (std::vector<Vec3>{{12, 1, 8}}));  // exported as it is; the builder skips it
  EXPECT_EQ(d.finishPosition, (Vec3{0, 0, 200}));
}

// Reverse and bump zones, propellers and in-game barrels are detached from their parents first:
// their world scale is saved, and the open scene is left changed. The others keep their own scale.
TEST_F(LevelSaverTest, DetachedKindsSaveTheirWorldPlacement) {
  // The group is scaled by 2 in x and z, so a child's own values and its world values differ. The
  // Slow zone at x 1, z 2 lands at x 1 × 2 = 2 and z 100 + 2 × 2 = 104, and its scale of 1.5 by 4
  // becomes 3 by 8 in the world.
  LevelData d = Export(Scene(R"(
    {"name": "Group", "position": {"x": 0, "y": 0, "z": 100}, "scale": {"x": 2, "y": 1, "z": 2}, "children": [
      {"name": "Road", "tag": "Platform", "position": {"x": 0, "y": 0, "z": 1}, "scale": {"x": 3, "y": 1, "z": 10}},
      {"name": "Slow", "tag": "ReverseMultiplier", "position": {"x": 1, "y": 0, "z": 2}, "scale": {"x": 1.5, "y": 1, "z": 4}},
      {"name": "Bump", "tag": "TumsekMultiplier", "position": {"x": 0, "y": 0, "z": 3}, "scale": {"x": 3, "y": 1, "z": 2}},
      {"name": "Fan", "position": {"x": -2, "y": 1.2, "z": 4}, "rotation": {"x": 0, "y": 90, "z": 0},
       "components": {"InGamePropeller": {}}},
      {"name": "Barrel", "tag": "InGameVaril", "position": {"x": 0.5, "y": 0, "z": 5},
       "components": {"SingleVaril": {"power": 25, "ingameVaril": true}}}]},
    )" + std::string(kFinish)));
  EXPECT_EQ(d.platformPositions, (std::vector<Vec3>{{0, 0, 102}}));
  // The position is a world one, 100 + 1 × 2 = 102, but the scale is not: in the world this road
  // would be 6 wide and 20 long.
  EXPECT_EQ(d.platformScales, (std::vector<Vec3>{{3, 1, 10}}));  // its own scale
  EXPECT_EQ(d.reverseMultiplierPositions, (std::vector<Vec3>{{2, 0, 104}}));
  ASSERT_EQ(d.reverseMultiplierScales.size(), 1u);
  // A world scale is worked out from the parent's when the object is detached, so it is compared
  // with a tolerance.
  EXPECT_NEAR(d.reverseMultiplierScales[0].x, 3, 1e-5);  // its world scale
  EXPECT_NEAR(d.reverseMultiplierScales[0].z, 8, 1e-5);
  EXPECT_NEAR(d.tumsekMultiplierScales.at(0).x, 6, 1e-5);
  EXPECT_EQ(d.propellerPoses, (std::vector<Vec3>{{-4, 1.2f, 108}}));
  EXPECT_NEAR(d.propellerRots.at(0).y, 90, 1e-3);
  EXPECT_EQ(d.inGameVarilPositions, (std::vector<Vec3>{{1, 0, 110}}));
  EXPECT_EQ(d.inGameVarilPowers, (std::vector<float>{25}));

  // Detaching changes the open world and isn't undone after the export, so the four kinds are now
  // roots while the road keeps its parent.
  for (const char* name : {"Slow", "Bump", "Fan", "Barrel"}) {
    EXPECT_EQ(world.FindByName(name)->parent(), nullptr) << name;
  }
  EXPECT_NE(world.FindByName("Road")->parent(), nullptr);
}

TEST_F(LevelSaverTest, ExportingTwiceReplacesTheFileWithTheSameText) {
  const std::string scene = Scene(
      R"({"name": "G", "components": {"SingleDoorScript": {"amount": 3}}},)" + std::string(kFinish), "Twice");
  Load(scene);
  // The older file is longer than the new one, so writing over it without cutting it off would
  // leave dots at the end. The stream is a temporary and closes at the end of the statement,
  // before the export starts.
  std::ofstream(data / "LevelJsons/Twice.json")
      << "an older file, longer than the level that replaces it" << std::string(4000, '.');
  ASSERT_TRUE(LevelSaver::SaveLevel(world, data.path()));
  std::string first = ReadText(data / "LevelJsons/Twice.json");
  // An export can change the open scene, so the second one starts from a fresh load of the same
  // text.
  Load(scene);
  ASSERT_TRUE(LevelSaver::SaveLevel(world, data.path()));
  EXPECT_EQ(ReadText(data / "LevelJsons/Twice.json"), first);
  EXPECT_TRUE(level::CheckLevelFile(first).empty());
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(data / "LevelJsons")) ++files;
  EXPECT_EQ(files, 1u);  // nothing left over from the write
}

TEST_F(LevelSaverTest, FailuresSayWhyAndWriteNoFile) {
  struct Case {
    const char* name;
    std::string scene;
    const char* says;
  };
  // The rows cover a missing or inactive finish, a tag without its component, scene names that
  // would lead out of the folder or into a hidden file, and fixtures that the reader would refuse.
  // Each message has to name its cause, not just report a failure.
  const Case cases[] = {
      {"no finish", Scene(R"({"name": "Road", "tag": "Platform"})"), "no active finish"},
      {"finish switched off", Scene(R"({"name": "Finish", "tag": "FinishPrefab", "active": false})"),
       "no active finish"},
      {"barrel without its component",
       Scene(R"({"name": "Bare barrel", "tag": "InGameVaril"},)" + std::string(kFinish)),
       "\"Bare barrel\" is tagged InGameVaril but has no barrel component"},
      {"leaves the folder", Scene(kFinish, "../x"), "cannot name a level file"},
      {"a sub-folder", Scene(kFinish, "a/b"), "cannot name a level file"},
      {"absolute", Scene(kFinish, "/tmp/x"), "cannot name a level file"},
      {"hidden", Scene(kFinish, ".x"), "cannot name a level file"},
      // An obstacle wider than a course holds would be refused by the builder: it is refused here.
      {"obstacle beyond a course",
       Scene(R"({"name": "Wall", "tag": "Engel", "position": {"x": 0, "y": 0, "z": 50},)"
             R"( "scale": {"x": 2e5, "y": 1, "z": 0.6}},)" +
             std::string(kFinish)),
       "the fixtures would not read back (engelScales[0].x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.scene);
    std::string error;
    EXPECT_FALSE(LevelSaver::SaveLevel(world, data.path(), &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The obstacle row has a good course and only its fixtures are refused. The folder must still
    // be empty, so the fixtures have to be checked before the level file is written.
    EXPECT_TRUE(std::filesystem::is_empty(data / "LevelJsons"));
  }

  // A scene whose numbers overflow the course is refused before it can replace a good file.
  const std::filesystem::path good = data / "LevelJsons" / "Test.json";
  std::ofstream(good) << "the good level\n";
  // 3e38 fits in a float, but the gate's world z is 3e38 + 3e38, which is above the largest float
  // of about 3.4e38 and becomes infinite. Each number in the scene text is fine alone; only the
  // sum is not.
  Load(Scene(R"({"name": "Far", "position": {"x": 0, "y": 0, "z": 3e38}, "children": [)"
             R"({"name": "Gate", "position": {"x": 0, "y": 0, "z": 3e38},)"
             R"( "components": {"SingleDoorScript": {}}}]},)" +
             std::string(kFinish)));
  std::string overflow;
  EXPECT_FALSE(LevelSaver::SaveLevel(world, data.path(), &overflow));
  EXPECT_NE(overflow.find("would not read back (DoorPositions[0].z"), std::string::npos) << overflow;
  // The refusal comes before the old file is touched, so a failed export never costs the last good
  // one.
  EXPECT_EQ(ReadText(good), "the good level\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(data / "LevelJsons")) ++files;
  EXPECT_EQ(files, 1u);  // and nothing left beside it
  std::filesystem::remove(good);

  // Without a LevelJsons folder nothing is written, and the folder is not made.
  test::TempDir bare;
  Load(Scene(kFinish));
  std::string error;
  EXPECT_FALSE(LevelSaver::SaveLevel(world, bare.path(), &error));
  EXPECT_NE(error.find("LevelJsons"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_empty(bare.path()));
}

TEST(LevelSaverNameTest, SafeSceneNames) {
  for (const char* good : {"Level01", "level 7", "Boss-2.v3"})
    EXPECT_TRUE(LevelSaver::IsSafeSceneName(good)) << good;
  // A dot inside a name is allowed, as in "Boss-2.v3", but not at the start. Backslashes and
  // colons are refused on every platform, although only some treat them as part of a path.
  for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "/abs", ".hidden", "C:evil", "tab\there"}) {
    EXPECT_FALSE(LevelSaver::IsSafeSceneName(bad)) << bad;
  }
}

TEST(AuthoringSceneTest, RefusesWhatItCannotReadAndSaysWhere) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Each row pairs a broken text with a part of the message it must give. Where a path is
  // expected, it leads through the children and components to the faulty key, so an author can
  // find it in a large scene. Misspelled keys such as "postion" are errors too and aren't passed
  // over.
  const Case cases[] = {
      {"{\"objects\": [", "parse error"},
      {R"({"objects": [{"tag": "Platform"}]})", "objects[0]: no \"name\""},
      {R"({"objects": [{"name": "a", "children": [{"name": "b", "postion": {}}]}]})",
       "objects[0].children[0]: unknown key \"postion\""},
      {R"({"objects": [{"name": "a", "scale": {"x": 1, "y": 1, "w": 1}}]})",
       "objects[0].scale: unknown key \"w\""},
      {R"({"objects": [{"name": "a", "components": {"SingleDoorScript": {"_doorType": 3}}}]})",
       "objects[0].components.SingleDoorScript._doorType: 3 is not a gate kind"},
      {R"({"objects": [{"name": "a", "components": {"SingleDoorScript": {"lockpower": 3}}}]})",
       "unknown key \"lockpower\""},
      {R"({"objects": [{"name": "a", "components": {"SingleVaril": {"power": "lots"}}}]})",
       "objects[0].components.SingleVaril: power: expected a number"},
      {R"({"objects": [{"name": "a", "components": {"Spinner": {}}}]})", "unknown key \"Spinner\""},
      {R"({"objects": [{"name": "a", "components": {"Doubler": {"speed": 2}}}]})", "unknown key \"speed\""},
      {R"({"objects": [{"name": "a", "active": "yes"}]})", "objects[0].active: expected true or false"},
      {R"({"scene": 7})", "scene: expected a scene name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    World world;
    std::string error;
    EXPECT_FALSE(level::LoadAuthoringScene(world, c.text, "x", &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // In some rows the fault lies in a child or a component, after its parent has been read. Even
    // then no object may stay behind in the world.
    EXPECT_EQ(world.objectCount(), 0u);
  }

  World world;  // no "scene" key: the name it was given
  ASSERT_TRUE(level::LoadAuthoringScene(world, R"({"objects": []})", "FromFile", nullptr));
  EXPECT_EQ(world.sceneName(), "FromFile");
}

// The object tree is read with a stack of its own: deep trees load in order, and a tree deeper
// than any scene sheet is refused with where, not a crash.
TEST(AuthoringSceneTest, DeepTreesLoadInOrderAndTooDeepOnesAreRefused) {
  // Wraps depth objects named 0, 1, 2 and so on around one pair of children. nested(1) is a single
  // root "0" holding "leaf" and "sibling". The closing loop adds one "]}" for each wrapper, and
  // the last "]}" closes the scene.
  auto nested = [](int depth) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": ")" + std::to_string(i) + R"(", "children": [)";
    text += R"({"name": "leaf", "active": false}, {"name": "sibling"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
  };
  World world;
  std::string error;
  ASSERT_TRUE(level::LoadAuthoringScene(world, nested(100), "Deep", &error)) << error;
  ASSERT_EQ(world.roots().size(), 1u);
  const GameObject* o = world.roots()[0];
  // The walk starts at root "0" and takes 99 steps down, which ends at "99", the innermost
  // wrapper. Its two children show that order and the active flag survive at depth.
  for (int i = 1; i < 100; ++i) o = o->children().at(0);
  ASSERT_EQ(o->children().size(), 2u);
  EXPECT_EQ(o->children()[0]->name(), "leaf");
  EXPECT_FALSE(o->children()[0]->activeSelf());
  EXPECT_EQ(o->children()[1]->name(), "sibling");

  World other;
  // 10000 levels are far past the limit of 256. The loader has to stop with an error and leave the
  // world empty, as it does for any other text it refuses.
  EXPECT_FALSE(level::LoadAuthoringScene(other, nested(10000), "Deep", &error));
  EXPECT_NE(error.find("nested deeper than 256"), std::string::npos) << error;
  EXPECT_EQ(other.objectCount(), 0u);
}

}  // namespace
}  // namespace facet

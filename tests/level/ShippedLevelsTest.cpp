// The shipped levels: every authoring scene exports to exactly the level file (and fixtures file)
// that ships, every level file is sound and plays as laid out, and together they use every course
// element.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/MainScene.h"
#include "course/AuthoringScene.h"
#include "course/LevelSaver.h"
#include "level/CourseFixtures.h"
#include "level/Keys.h"
#include "level/LayoutCheck.h"
#include "level/LevelFile.h"
#include "platform/World.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

const std::filesystem::path kData = FACET_DATA_DIR;

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::filesystem::path> AuthoringScenes() {
  std::vector<std::filesystem::path> scenes;
  for (const auto& entry : std::filesystem::directory_iterator(kData / "authoring")) {
    if (entry.path().extension() == ".json") scenes.push_back(entry.path());
  }
  std::sort(scenes.begin(), scenes.end());
  return scenes;
}

LevelData Shipped(std::string_view name) {
  std::string error;
  auto level =
      level::ReadLevelFile(ReadText(kData / "levels/LevelJsons" / (std::string(name) + ".json")), &error);
  EXPECT_TRUE(level) << name << ": " << error;
  return level.value_or(LevelData{});
}

TEST(ShippedLevelsTest, EveryAuthoringSceneExportsToTheFileThatShips) {
  test::TempDir out;
  std::filesystem::create_directory(out / "LevelJsons");
  test::LogCapture quiet;
  std::vector<std::filesystem::path> scenes = AuthoringScenes();
  ASSERT_GE(scenes.size(), 40u);
  for (const auto& scene : scenes) {
    SCOPED_TRACE(scene.filename().string());
    World world;
    std::string error;
    ASSERT_TRUE(level::LoadAuthoringScene(world, ReadText(scene), scene.stem().string(), &error)) << error;
    auto written = LevelSaver::SaveLevel(world, out.path(), &error);
    ASSERT_TRUE(written) << error;
    std::filesystem::path shipped = kData / "levels/LevelJsons" / written->filename();
    ASSERT_TRUE(std::filesystem::exists(shipped));
    EXPECT_EQ(ReadText(*written), ReadText(shipped))
        << "export it again: facet export-level " << scene.string();
    const std::string fixtures = level::FixturesFileName(written->filename().string());
    ASSERT_EQ(std::filesystem::exists(out / "LevelJsons" / fixtures),
              std::filesystem::exists(kData / "levels/LevelJsons" / fixtures));
    if (std::filesystem::exists(kData / "levels/LevelJsons" / fixtures)) {
      EXPECT_EQ(ReadText(out / "LevelJsons" / fixtures), ReadText(kData / "levels/LevelJsons" / fixtures))
          << "export it again: facet export-level " << scene.string();
    }
  }
}

// The fixtures beside a level file, none when it has no such file.
CourseFixtures ShippedFixtures(std::string_view name, std::size_t gates) {
  const std::filesystem::path file =
      kData / "levels/LevelJsons" / level::FixturesFileName(std::string(name) + ".json");
  if (!std::filesystem::exists(file)) return {};
  std::string error;
  auto fixtures = level::ReadFixturesFile(ReadText(file), gates, &error);
  EXPECT_TRUE(fixtures) << name << ": " << error;
  return fixtures.value_or(CourseFixtures{});
}

TEST(ShippedLevelsTest, EveryShippedLevelIsSoundAndTheOrderNamesThemAll) {
  for (std::string_view name : content::kLevelFiles) {
    SCOPED_TRACE(name);
    auto faults =
        level::CheckLevelFile(ReadText(kData / "levels/LevelJsons" / (std::string(name) + ".json")));
    for (const auto& f : faults) ADD_FAILURE() << f.Text();
    if (!faults.empty()) continue;
    const LevelData d = Shipped(name);
    for (const auto& w : level::CheckLayout(d, ShippedFixtures(name, d.DoorPositions.size())))
      ADD_FAILURE() << "warning: " << w.Text();
  }
  auto order =
      keys::LevelFunnel.Read(RemoteConfig{}, ReadText(kData / keys::LevelFunnel.resource)).levelFunnel;
  std::set<int> named(order.begin(), order.end());
  EXPECT_EQ(named.size(), std::size(content::kLevelFiles));
  EXPECT_EQ(*named.begin(), 0);
  EXPECT_EQ(*named.rbegin(), static_cast<int>(std::size(content::kLevelFiles)) - 1);
}

// Short courses on the road's width, and every element somewhere in the order.
TEST(ShippedLevelsTest, TheLevelsUseEveryCourseElement) {
  std::set<std::string> used;
  std::map<std::string, int> fixtureLevels;  // levels holding each fixture of the file beside them
  int arenas = 0;
  for (std::string_view name : content::kLevelFiles) {
    SCOPED_TRACE(name);
    LevelData d = Shipped(name);
    EXPECT_GE(d.finishPosition.z, 190);  // 20 to 40 s at about 9 units a second
    EXPECT_LE(d.finishPosition.z, 360);
    EXPECT_FALSE(d.platformPositions.empty());
    for (std::size_t i = 0; i < d.DoorPositions.size(); ++i) {
      EXPECT_LE(std::abs(d.DoorPositions[i].x), 1.6f);  // the gate stays on the road
      EXPECT_LT(d.DoorPositions[i].z, d.finishPosition.z);
      // A Width gate shows a number and gives nothing: a player would take it for a cheat.
      EXPECT_NE(d.doorTypes[i], DoorType::Width) << "gate " << i;
      const char* kind[] = {"count", "width", "power"};
      used.insert(std::string(kind[static_cast<int>(d.doorTypes[i])]) + (d.doorAmount[i] < 0 ? "-" : "+"));
      if (d.lockAmount[i] > 0)
        used.insert(d.lockAmount[i] >= 20 ? "strong lock" : d.lockAmount[i] <= 10 ? "weak lock" : "lock");
      if (d.doorMoveBools[i]) used.insert("moving");
      if (d.questionMarkDoor[i]) used.insert("question");
      if (d.closedDoor[i]) used.insert("closed");
      if (d.pervaneDoor[i]) used.insert("propeller gate");
      if (d.climberDoor[i]) used.insert("climber gate");
    }
    for (const Vec3& s : d.multiplierScales) EXPECT_LT(s.x, 10);  // wider ones would not be built
    if (!d.doublerPositions.empty()) used.insert("doubler");
    if (!d.multiplierPositions.empty()) used.insert("multiplier");
    if (!d.tumsekMultiplierPositions.empty()) used.insert("bump");
    if (!d.reverseMultiplierPositions.empty()) used.insert("reverse");
    if (!d.basilamazPositions.empty()) used.insert("no-press");
    if (!d.inGameVarilPositions.empty()) used.insert("barrel");
    if (!d.propellerPoses.empty()) used.insert("propeller");
    arenas += d.miniGamePositions.empty() ? 0 : 1;

    // The fixtures of the file beside it, each counted once per level.
    const CourseFixtures fx = ShippedFixtures(name, d.DoorPositions.size());
    std::set<std::string> here;
    if (!fx.engelPositions.empty()) here.insert("obstacle");
    if (!fx.backSpeederPositions.empty()) here.insert("slow zone");
    if (!fx.speedUpPositions.empty()) here.insert("fast zone");
    for (const HoleGridPlacement& g : fx.holeGrids) here.insert(g.door >= 0 ? "gate holes" : "finish holes");
    // A gate behind a climber gate, in its lane and within its ramp's reach: the ramp flattens it.
    for (std::size_t c = 0; c < d.DoorPositions.size(); ++c) {
      if (!d.climberDoor[c] || d.pervaneDoor[c]) continue;
      for (std::size_t i = 0; i < d.DoorPositions.size(); ++i) {
        const float dz = d.DoorPositions[i].z - d.DoorPositions[c].z;
        if (dz >= 2 && dz <= 12 && std::abs(d.DoorPositions[i].x - d.DoorPositions[c].x) < 1.4f)
          here.insert("flattened gate");
      }
    }
    for (const std::string& kind : here) ++fixtureLevels[kind];
  }
  for (const char* kind :
       {"obstacle", "slow zone", "fast zone", "gate holes", "finish holes", "flattened gate"})
    EXPECT_GE(fixtureLevels[kind], 3) << kind;
  for (const char* element : {"count+", "count-", "power+", "power-", "strong lock", "weak lock", "moving",
                              "question", "closed", "propeller gate", "climber gate", "doubler", "multiplier",
                              "bump", "reverse", "no-press", "barrel", "propeller"}) {
    EXPECT_TRUE(used.count(element)) << element;
  }
  EXPECT_GE(arenas, 3);
  EXPECT_LT(arenas, static_cast<int>(std::size(content::kLevelFiles)));  // on some levels, not all

  // Difficulty rises: the last five levels lock harder than the first five.
  auto lockSum = [](int from, int to) {
    float sum = 0;
    for (int i = from; i < to; ++i) {
      for (float lock : Shipped(content::kLevelFiles[i]).lockAmount) sum += lock;
    }
    return sum;
  };
  EXPECT_GT(lockSum(15, 20), 3 * lockSum(0, 5));
}

}  // namespace
}  // namespace facet

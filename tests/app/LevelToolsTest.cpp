// The level verbs run in-process: export-level writes one file or fails plainly, check-level
// reports each fault with where it is, and sim --levels advances through the level choice.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "support/CliRun.h"
#include "support/ServicesTestSupport.h"

namespace facet::app {
namespace {

using Result = test::CliResult;

// The capture lives until the call returns, so it covers the whole run of the verb. The tests read
// the result's own out and err.
Result Facet(const std::vector<std::string>& args) {
  test::LogCapture quiet;
  return test::Facet(args);
}

// A newline at the end of the text adds no empty entry, so the size is the number of printed
// lines. A blank line in the middle would count as one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Opening the stream empties an earlier file of that name. The stream is a temporary that closes
// at the end of the statement, so the text is on disk before the next verb reads it.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

// The tests below edit this text by searching for pieces of it, such as "Tiny", "Platform" and the
// opening of the Finish object. Rewording or respacing those pieces makes a find fail, and the
// replace then throws.
constexpr const char* kScene = R"({"scene": "Tiny", "objects": [
  {"name": "Road", "tag": "Platform", "position": {"x": 0, "y": 0, "z": 50}, "scale": {"x": 6.4, "y": 1, "z": 100}},
  {"name": "Gate", "position": {"x": 0, "y": 0, "z": 30}, "components": {"SingleDoorScript": {"amount": 5}}},
  {"name": "Finish", "tag": "FinishPrefab", "position": {"x": 0, "y": 0, "z": 100}}]})";

TEST(ExportLevelVerbTest, WritesTheLevelFileNamedAfterTheScene) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "LevelJsons");
  Write(dir / "tiny-scene.json", kScene);
  Result r = Facet({"export-level", (dir / "tiny-scene.json").string(), "--data-dir", dir.path().string()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // Standard output is the written path and a newline, nothing else, so a shell can take it as it
  // is. The name comes from the scene's "Tiny" and not from tiny-scene.json.
  EXPECT_EQ(r.out, (dir / "LevelJsons" / "Tiny.json").string() + "\n");
  std::ifstream in(dir / "LevelJsons" / "Tiny.json");
  std::string text;
  std::getline(in, text);
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  // The scene's whole numbers 30 and 5 come out as 30.0 and 5.0.
  EXPECT_EQ(text.rfind(R"({"DoorPositions":[{"x":0.0,"y":0.0,"z":30.0}],"doorAmount":[5.0],)", 0), 0u)
      << text;
}

// The fixtures the level file has no field for go into the file beside it; a scene without any
// removes an earlier one, and a gate's holes name the gate they stand under.
TEST(ExportLevelVerbTest, WritesTheFixturesBesideTheLevelFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "LevelJsons");
  std::string scene = kScene;
  // The 14 characters replaced are the amount object and the brace that closes "components". The
  // gate's own closing brace stays behind and ends up after the new "children" list, which makes
  // the holes a child of the gate.
  scene.replace(
      scene.find(R"({"amount": 5}})"), 14,
      R"({"amount": 5}}, "children": [{"name": "Holes", "position": {"x": -0.8, "y": 0, "z": -2.7},)"
      R"( "components": {"HoleParents": {"x": 3, "z": 2, "door": true}}}])");
  // A length of 0 makes this an insertion in front of Finish. The place is searched for after the
  // first edit, so the text added there does not shift it.
  scene.replace(scene.find(R"({"name": "Finish")"), 0,
                R"({"name": "Block", "tag": "Engel", "position": {"x": 1.55, "y": 0, "z": 20},)"
                R"( "scale": {"x": 2.4, "y": 1, "z": 0.6}}, )");
  Write(dir / "scene.json", scene);
  Result written = Facet({"export-level", (dir / "scene.json").string(), "--data-dir", dir.path().string()});
  ASSERT_EQ(written.code, kExitOk) << written.err;
  std::ifstream in(dir / "LevelJsons" / "Tiny.fixtures.json");
  std::string text;
  std::getline(in, text);
  // The holes' place is relative to the gate in the scene and absolute in the file: z is 30 - 2.7
  // = 27.3. The scene's "door": true turns into the gate's index, 0 here. The spacing of 0.8 was
  // not given in the scene, so the export fills it in. Lists without entries are still written.
  EXPECT_EQ(
      text,
      R"({"engelPositions":[{"x":1.55,"y":0.0,"z":20.0}],"engelScales":[{"x":2.4,"y":1.0,"z":0.6}],)"
      R"("backSpeederPositions":[],"backSpeederScales":[],"speedUpPositions":[],"speedUpScales":[],)"
      R"("holeGrids":[{"position":{"x":-0.8,"y":0.0,"z":27.3},"x":3,"z":2,"xDif":0.8,"zDif":0.8,"door":0}]})");

  // The same scene name is exported again, now without fixtures. A leftover file would put the old
  // block and holes into a level that no longer has them.
  Write(dir / "scene.json", kScene);
  ASSERT_EQ(Facet({"export-level", (dir / "scene.json").string(), "--data-dir", dir.path().string()}).code,
            kExitOk);
  EXPECT_FALSE(std::filesystem::exists(dir / "LevelJsons" / "Tiny.fixtures.json"));

  // Here the holes ask for a gate but sit at the top level of the scene, so there is no parent
  // whose index could be written.
  std::string orphan = kScene;
  orphan.replace(orphan.find(R"({"name": "Finish")"), 0,
                 R"({"name": "Holes", "components": {"HoleParents": {"x": 1, "z": 1, "door": true}}}, )");
  Write(dir / "scene.json", orphan);
  Result r = Facet({"export-level", (dir / "scene.json").string(), "--data-dir", dir.path().string()});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("stands under no gate"), std::string::npos) << r.err;
}

TEST(ExportLevelVerbTest, FailuresAreMessagesWithExitCodeOneAndNoFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "LevelJsons");
  // This folder has no LevelJsons inside, for the case where the data folder is the thing at
  // fault.
  test::TempDir noFolder;
  struct Case {
    const char* name;
    std::string scene;  // empty: no file at all
    const test::TempDir* data;
    const char* says;
  };
  std::string noFinish = kScene;
  noFinish.replace(noFinish.find("FinishPrefab"), 12, "Decoration");
  std::string bareBarrel = kScene;
  // The road takes the barrel tag but gets no barrel component, so the tag promises something the
  // object does not carry.
  bareBarrel.replace(bareBarrel.find("Platform"), 8, "InGameVaril");
  std::string escape = kScene;
  // Joined to the LevelJsons path, this name would land one folder up, in the test folder itself.
  // The check after the loop looks for it there.
  escape.replace(escape.find("Tiny"), 4, "../escaped");
  const Case cases[] = {
      {"no finish", noFinish, &dir, "no active finish"},
      {"barrel without its component", bareBarrel, &dir, "no barrel component"},
      {"no LevelJsons folder", kScene, &noFolder, "LevelJsons"},
      {"name leaves the folder", escape, &dir, "cannot name a level file"},
      {"not an authoring scene", "{\"objects\": 3}", &dir, "objects: expected a list"},
      {"missing scene file", "", &dir, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::path scene = dir / "scene.json";
    // The scene of the previous case has to go first, or the case with empty text would find that
    // file and not a missing one.
    std::filesystem::remove(scene);
    if (!c.scene.empty()) Write(scene, c.scene);
    Result r = Facet({"export-level", scene.string(), "--data-dir", c.data->path().string()});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // Checked after every case, so a failure may not leave a partly written level behind. The
    // second folder must not have been given a LevelJsons either.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "LevelJsons"));
    EXPECT_TRUE(std::filesystem::is_empty(noFolder.path()));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped.json"));
  // Wrong arguments have an exit code of their own: no scene, two scenes, and an option without
  // its value. The scenes named need not exist, as the command line is refused first.
  EXPECT_EQ(Facet({"export-level"}).code, kExitUsage);
  EXPECT_EQ(Facet({"export-level", "a.json", "b.json"}).code, kExitUsage);
  EXPECT_EQ(Facet({"export-level", "a.json", "--data-dir"}).code, kExitUsage);
}

TEST(CheckLevelVerbTest, PrintsOkOrEachFaultWithWhereItIs) {
  test::TempDir dir;
  // The letters in front of the names fix the order in which the folder's reports are expected. A
  // file given by its own path after the folder is reported after them.
  Write(dir / "a-good.json",
        R"({"platformPositions":[{"x":0,"y":0,"z":100}],)"
        R"("platformScales":[{"x":6.4,"y":1,"z":200}],"finishPosition":{"x":0,"y":0,"z":200}})");
  // The newline inside the text puts the missing comma on the second line, so the report must
  // count lines and not just give an offset.
  Write(dir / "b-syntax.json", "{\"DoorPositions\": [\n{\"x\": 1 \"y\": 2}]}");
  // Two faults in one file: a gate type of 4, where 0 to 2 are known, and an empty climberDoor
  // beside one door position. Both have to be reported, so the check goes on after the first.
  Write(dir / "c-uneven.json",
        R"({"finishPosition":{"x":0,"y":0,"z":1},"DoorPositions":[{"x":0,"y":0,"z":1}],)"
        R"("doorAmount":[1],"lockAmount":[0],)"
        R"("doorMoveBools":[false],"questionMarkDoor":[false],"closedDoor":[false],)"
        R"("doorTypes":[4],"pervaneDoor":[false],"climberDoor":[]})");
  Write(dir / "d-type.json", R"({"finishPosition":{"x":0,"y":0,"z":1},"inGameVarilPowers":[1, true],)"
                             R"("inGameVarilPositions":[{"x":0,"y":0,"z":0},{"x":0,"y":0,"z":0}]})");
  Write(dir / "notes.txt", "not a level");

  Result r = Facet({"check-level", dir.path().string(), (dir / "missing.json").string()});
  EXPECT_EQ(r.code, kExitFailed);
  const std::string d = dir.path().string() + "/";
  std::vector<std::string> lines = Lines(r.out);
  // One line each for a-good, b-syntax, d-type and the missing file, and two for c-uneven, make
  // six. The text file in the folder adds none.
  ASSERT_EQ(lines.size(), 6u) << r.out;
  EXPECT_EQ(lines[0], d + "a-good.json: ok");
  EXPECT_EQ(lines[1].rfind(d + "b-syntax.json: line 2, column ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2],
            d + "c-uneven.json: doorTypes[0]: 4 is not a gate kind (0 Amount, 1 Width, 2 FirePower)");
  EXPECT_EQ(lines[3], d + "c-uneven.json: climberDoor: 0 entries, but DoorPositions has 1");
  EXPECT_EQ(lines[4], d + "d-type.json: inGameVarilPowers[1]: expected a number, got true");
  EXPECT_EQ(lines[5], d + "missing.json: cannot read");

  Result good = Facet({"check-level", (dir / "a-good.json").string()});
  EXPECT_EQ(good.code, kExitOk);
  EXPECT_EQ(Facet({"check-level"}).code, kExitUsage);
}

// A level's fixtures file is checked with it, and its faults name that file; layout warnings
// leave the exit code alone unless --strict.
TEST(CheckLevelVerbTest, ChecksTheFixturesBesideALevelAndWarnsOfLayouts) {
  test::TempDir dir;
  const std::string road =
      R"("platformPositions":[{"x":0,"y":0,"z":100}],"platformScales":[{"x":6.4,"y":1,"z":200}],)";
  Write(dir / "a.json", "{" + road + R"("finishPosition":{"x":0,"y":0,"z":200}})");
  // One obstacle position and no list of scales: the missing list counts as 0 entries against 1.
  Write(dir / "a.fixtures.json", R"({"engelPositions":[{"x":0,"y":0,"z":50}]})");
  Write(dir / "b.json", "{" + road + R"("finishPosition":{"x":0,"y":0,"z":200}})");
  // The lists match here, but the obstacle stands at z 250 and the finish is at 200. That is a
  // fault of layout and not of form, so it is a warning.
  Write(dir / "b.fixtures.json",
        R"({"engelPositions":[{"x":0,"y":0,"z":250}],"engelScales":[{"x":2,"y":1,"z":0.6}]})");
  const std::string d = dir.path().string() + "/";

  Result r = Facet({"check-level", dir.path().string()});
  EXPECT_EQ(r.code, kExitFailed);
  std::vector<std::string> lines = Lines(r.out);
  // Neither level gets an "ok" line, since each has something to report. The exit code fails
  // because of a's uneven lists, as b's warning alone does not fail the run, which the next call
  // shows.
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], d + "a.fixtures.json: engelScales: 0 entries, but engelPositions has 1");
  EXPECT_EQ(lines[1], d + "b.json: warning: obstacle 0 (x 0, z 250): reaches past the finish at z 200");

  Result warned = Facet({"check-level", (dir / "b.json").string()});
  EXPECT_EQ(warned.code, kExitOk) << warned.out;
  EXPECT_EQ(Facet({"check-level", "--strict", (dir / "b.json").string()}).code, kExitFailed);
  // Given by itself, the fixtures file is still measured against the finish of the level beside
  // it. The warning now names the file that was asked for.
  Result alone = Facet({"check-level", (dir / "b.fixtures.json").string()});
  EXPECT_EQ(alone.out,
            d + "b.fixtures.json: warning: obstacle 0 (x 0, z 250): reaches past the finish at z 200\n");
}

TEST(CheckLevelVerbTest, EveryShippedLevelIsOkEvenStrictly) {
  Result r = Facet({"check-level", "--strict", FACET_DATA_DIR "/levels/LevelJsons"});
  EXPECT_EQ(r.code, kExitOk) << r.out;
  // One line per level file is expected, so this number has to change when a level is added or
  // taken away. It also catches a folder that was read only in part.
  EXPECT_EQ(Lines(r.out).size(), 40u);
}

TEST(SimLevelsTest, AdvancesThroughTheLevelChoiceOneLinePerLevel) {
  test::TempDir dir;
  std::string config = (dir / "config.json").string();
  // The order is reversed, so position and file differ: position p plays file 4 - p. A mix-up of
  // the two would show in the lines.
  Write(config, R"({"LevelFunnel": {"levelFunnel": [4, 3, 2, 1, 0]}})");
  // Nine levels on an order of five: the first five go through it once and the last four show what
  // follows its end.
  Result r = Facet({"sim", "--levels", "9", "--autoplay", "--config", config});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 9u);
  std::vector<int> positions;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto line = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(line["level"], static_cast<int>(i) + 1);
    EXPECT_EQ(line["result"], "won");
    // A floor on the frames, so a level reported as won without being played through does not
    // pass.
    EXPECT_GT(line["frames"], 600);
    positions.push_back(line["position"]);
  }
  EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 5), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(positions[5] == 2 || positions[5] == 3) << positions[5];
  // After the order is used up, positions 2 and 3 take turns, and 5 - 2 = 3 and 5 - 3 = 2 give the
  // other one. Which of them comes first is left open above.
  for (std::size_t i = 6; i < positions.size(); ++i)
    EXPECT_EQ(positions[i], 5 - positions[i - 1]);  // in turn
  EXPECT_EQ(nlohmann::json::parse(lines[0])["file"],
            "levels/LevelJsons/Level05.json");  // position 0 is file 4

  // Each line counts what its course spawned, by the volumes' tags.
  Write(config, R"({"LevelFunnel": {"levelFunnel": [23, 1, 2, 3, 4]}})");
  // Three frames are enough, as the counts are of what was spawned and not of what was reached.
  // Running out of frames is no failure here.
  Result holes = Facet({"sim", "--levels", "1", "--frames", "3", "--config", config});
  ASSERT_EQ(holes.code, kExitOk) << holes.err;
  auto fixtures = nlohmann::json::parse(Lines(holes.out).at(0))["fixtures"];
  EXPECT_EQ(fixtures["Hole"], 30) << fixtures;  // three grids on gates
  EXPECT_EQ(fixtures["Engel"], 1) << fixtures;
  EXPECT_EQ(fixtures["DoorArea"], 15) << fixtures;
  EXPECT_EQ(fixtures["PervaneZone"], 1) << fixtures;

  Result demo = Facet({"sim", "--levels", "2", "--scene", "DemoScene"});
  EXPECT_EQ(demo.code, kExitUsage);
  EXPECT_NE(demo.err.find("needs the level scene"), std::string::npos) << demo.err;
}

TEST(SimLevelsTest, ProgressInAFileCarriesOnWhereItStopped) {
  test::TempDir dir;
  std::string prefs = (dir / "progress.db").string();
  ASSERT_EQ(Facet({"sim", "--levels", "3", "--autoplay", "--prefs", prefs}).code, kExitOk);
  // The second run has a single frame and no autoplayer, so it just reports where the stored
  // progress puts it. Three levels won lead to level 4, and positions count from 0, so that is
  // position 3.
  Result next = Facet({"sim", "--levels", "1", "--frames", "1", "--prefs", prefs});
  ASSERT_EQ(next.code, kExitOk) << next.err;
  auto line = nlohmann::json::parse(Lines(next.out).at(0));
  EXPECT_EQ(line["level"], 4);
  EXPECT_EQ(line["position"], 3);
}

// The shipped balance as the autoplayer plays it: it wins, its stack stops along the barrel line
// rather than at either end, and the last level of the order ends nearer the start of the line
// than the first one.
TEST(SimLevelsTest, AutoplayEndScoresSpreadOverTheBarrelLine) {
  test::TempDir dir;
  std::string config = (dir / "config.json").string();
  // Two entries put the first and the last level of the shipped order next to each other, without
  // playing the ones between. Files 0 and 19 are Level01 and Level20, which is checked before the
  // scores are compared.
  Write(config, R"({"LevelFunnel": {"levelFunnel": [0, 19]}})");
  Result r = Facet({"sim", "--levels", "2", "--autoplay", "--config", config});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  std::ifstream powers(FACET_DATA_DIR "/tuning/FinalVarilPowers.json");
  // The length of the barrel line is read from the tuning file, so the upper bound follows when
  // barrels are added or removed.
  const auto barrels = nlohmann::json::parse(powers)["finalVarilPowers"].size();
  auto first = nlohmann::json::parse(lines[0]);
  auto last = nlohmann::json::parse(lines[1]);
  ASSERT_EQ(first["file"], "levels/LevelJsons/Level01.json");
  ASSERT_EQ(last["file"], "levels/LevelJsons/Level20.json");
  for (const auto& line : {first, last}) {
    EXPECT_EQ(line["result"], "won") << line;
    EXPECT_GT(line["score"], 0) << line;
    EXPECT_LT(line["score"], barrels) << line;
  }
  // Both comparisons are strict, so a change of balance that brings the two levels level with each
  // other fails here too.
  EXPECT_GT(first["score"], last["score"]);
  EXPECT_GT(first["diamonds"], last["diamonds"]);
}

}  // namespace
}  // namespace facet::app

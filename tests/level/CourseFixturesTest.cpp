// The fixtures file beside a level file, and the layout warnings over a level with its fixtures.
#include <gtest/gtest.h>

#include "level/CourseFixtures.h"
#include "level/LayoutCheck.h"

namespace facet::level {
namespace {

// Writes one fixture of several kinds, reads the text back and compares the whole structure, so a
// field lost on either side shows up. It also covers the empty file and the naming that ties a
// fixtures file to its level.
TEST(CourseFixturesTest, AFileReadsBackToTheSameFixtures) {
  CourseFixtures fx;
  // Positions and scales are parallel lists: entry i of one belongs to entry i of the other, and
  // the reader refuses lists of different length.
  fx.engelPositions = {{1.55f, 0, 52.25f}};
  fx.engelScales = {{2.4f, 1, 0.6f}};
  fx.speedUpPositions = {{0, 0, 70}};
  fx.speedUpScales = {{6.4f, 1, 8}};
  fx.holeGrids = {{.position = {-2.35f, 0, 57.3f}, .x = 3, .z = 3, .door = 2}};
  const std::string text = WriteFixturesFile(fx);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  std::string error;
  // The 3 is the level's gate count. Gates are numbered from 0, so the grid's door 2 is the last
  // one allowed.
  auto back = ReadFixturesFile(text, 3, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, fx);
  // An object without keys is valid and means a level with no fixtures; each list may be left out.
  auto empty = ReadFixturesFile("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(FixturesFileName("Level07.json"), "Level07.fixtures.json");
  EXPECT_TRUE(IsFixturesFileName("Level07.fixtures.json"));
  EXPECT_FALSE(IsFixturesFileName("Level07.json"));
}

TEST(CourseFixturesTest, EachFaultSaysWhereItIs) {
  struct Case {
    std::string text;
    // The place is compared exactly, while "says" need only occur somewhere in the message.
    std::string where, says;
  };
  std::string crowd = R"({"speedUpPositions":[)";  // more zones than a level may have
  // The loop includes 4096, so it writes 4097 entries, one over the limit. The scales are missing
  // as well, yet the count must be the fault reported first.
  for (int i = 0; i <= 4096; ++i) crowd += std::string(i ? "," : "") + R"({"x":0,"y":0,"z":1})";
  crowd += "]}";
  // The first text is 20 characters long and breaks off, so the fault lies at column 21, just past
  // its end. Door 4 fails with 4 gates because they are numbered 0 to 3.
  const Case cases[] = {
      {"{\"engelPositions\": [", "line 1, column 21", "not valid JSON"},
      {R"({"engelPositions":[{"x":0,"y":0,"z":1}]})", "engelScales", "0 entries, but engelPositions has 1"},
      {R"({"speedUpPositions":[{"x":0,"z":1}],"speedUpScales":[{"x":1,"y":1,"z":1}]})", "speedUpPositions[0]",
       "no \"y\""},
      {R"({"backSpeederPositions":[{"x":"left","y":0,"z":1}]})", "backSpeederPositions[0]",
       "expected a number"},
      {R"({"holes":[]})", "holes", "unknown key"},
      {R"({"holeGrids":[{"x":3,"z":0}]})", "holeGrids[0].z", "a grid has 1 to 24 a side"},
      {R"({"holeGrids":[{"x":3000,"z":2}]})", "holeGrids[0].x", "a grid has 1 to 24 a side"},
      {R"({"holeGrids":[{"x":1,"z":1,"door":4}]})", "holeGrids[0].door", "the level has 4 gates"},
      {R"({"holeGrids":[{"x":1,"z":1,"xDif":0}]})", "holeGrids[0]", "spacing"},
      {"[]", "", "not an object"},
      // Beyond what a course holds, as the level file's numbers are: an obstacle 3e38 wide stands
      // over the whole road and no gate can be reached.
      {R"({"engelPositions":[{"x":0,"y":0,"z":52}],"engelScales":[{"x":3e38,"y":1,"z":1}]})",
       "engelScales[0].x", "beyond +-100000"},
      {R"({"backSpeederPositions":[{"x":0,"y":0,"z":-1e9}],"backSpeederScales":[{"x":1,"y":1,"z":1}]})",
       "backSpeederPositions[0].z", "beyond"},
      {R"({"holeGrids":[{"x":3,"z":3,"xDif":3e38}]})", "holeGrids[0].xDif", "beyond"},
      {R"({"holeGrids":[{"position":{"x":1e30,"y":0,"z":60},"x":3,"z":3}]})", "holeGrids[0].position.x",
       "beyond"},
      {crowd, "speedUpPositions", "4097 entries, more than the 4096"},
  };
  for (const Case& c : cases) {
    // Cut short because the crowded list would otherwise fill the trace with thousands of entries.
    SCOPED_TRACE(c.text.substr(0, 120));
    std::vector<LevelFault> faults = CheckFixturesFile(c.text, 4);
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0].where, c.where);
    EXPECT_NE(faults[0].what.find(c.says), std::string::npos) << faults[0].what;
    std::string error;
    EXPECT_FALSE(ReadFixturesFile(c.text, 4, &error));
    // The reader refuses with the text of the checker's first fault, so the two must agree on what
    // is wrong and on which fault comes first.
    EXPECT_EQ(error, faults[0].Text());
  }
}

// A small course that plays: two gates on a road to the finish.
LevelData Course() {
  LevelData d;
  // The gate lists are parallel, and a gate's index is the number by which warnings name it: gate
  // 0 is on the left, gate 1 on the right.
  d.DoorPositions = {{-1.55f, 0, 30}, {1.55f, 0, 30}};
  d.doorAmount = {5, 8};
  d.lockAmount = {0, 6};
  d.doorMoveBools = {false, false};
  d.questionMarkDoor = {false, false};
  d.closedDoor = {false, false};
  d.doorTypes = {DoorType::Amount, DoorType::Amount};
  d.pervaneDoor = {false, false};
  d.climberDoor = {false, false};
  // Platforms lie about their centres: 45 with length 110 covers z -10 to 100, and 145 with length
  // 90 covers 100 to 190. They meet without a gap and end at the finish.
  d.platformPositions = {{0, 0, 45}, {0, 0, 145}};
  d.platformScales = {{6.4f, 1, 110}, {6.4f, 1, 90}};
  d.finishPosition = {0, 0, 190};
  return d;
}

// Appends one entry to every gate list, which keeps them equal in length. On a fresh Course the
// first gate added is gate 2 and the next gate 3.
void AddGate(LevelData& d, Vec3 at, bool climber = false) {
  d.DoorPositions.push_back(at);
  d.doorAmount.push_back(-5);
  d.lockAmount.push_back(climber ? 5 : 0);
  d.doorMoveBools.push_back(false);
  d.questionMarkDoor.push_back(false);
  d.closedDoor.push_back(false);
  d.doorTypes.push_back(DoorType::Amount);
  d.pervaneDoor.push_back(false);
  d.climberDoor.push_back(climber);
}

TEST(LayoutCheckTest, WarnsOfLayoutsThatDoNotPlay) {
  {
    CourseFixtures fx;
    // A layout close to the faulty ones below must give no warning. The obstacle stands 15 before
    // its gate, the first hole grid names gate 1, and the second names none but lies past the
    // finish at z 190.
    fx.engelPositions = {{1.55f, 0, 15}};
    fx.engelScales = {{2.4f, 1, 0.6f}};
    fx.holeGrids = {{.position = {0.75f, 0, 27.3f}, .x = 3, .z = 3, .door = 1},
                    {.position = {-2, 0, 194}, .x = 6, .z = 4}};
    LevelData d = Course();
    AddGate(d, {-1.55f, 0, 60}, /*climber=*/true);
    AddGate(d, {-1.55f, 0, 67});  // under its ramp, in reach: flattened
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(CheckLayout(d, fx).empty()) << CheckLayout(d, fx).front().Text();
  }
  struct Case {
    const char* name;
    std::function<void(LevelData&, CourseFixtures&)> change;
    std::string where, says;
  };
  // Each change adds one fault to the course that plays. In the last, a length of 50 about z 145
  // covers 120 to 170, which leaves the road open from 100 to 120.
  const Case cases[] = {
      {"gate in a no-press area",
       [](LevelData& d, CourseFixtures&) {
         d.basilamazPositions = {{-1.6f, 0, 25}};
         d.basilamazScales = {{3.2f, 1, 8}};
       },
       "gate 0 (x -1.55, z 30)", "no-press area 0"},
      {"obstacle over a slow zone",
       [](LevelData&, CourseFixtures& fx) {
         fx.engelPositions = {{0, 0, 60}};
         fx.engelScales = {{2.4f, 1, 0.6f}};
         // Ten long about z 62, the zone covers 57 to 67, so the obstacle at 60 stands inside it.
         fx.backSpeederPositions = {{0, 0, 62}};
         fx.backSpeederScales = {{6.4f, 1, 10}};
       },
       "obstacle 0 (x 0, z 60)", "overlaps slow zone 0"},
      {"obstacle in a gate's area",
       [](LevelData&, CourseFixtures& fx) {
         // Same x and size as the obstacle accepted above, but only 1.5 before the gate instead of
         // 15.
         fx.engelPositions = {{1.55f, 0, 28.5f}};
         fx.engelScales = {{2.4f, 1, 0.6f}};
       },
       "obstacle 0 (x 1.55, z 28.5)", "stands in the way of gate 1"},
      {"gate under a ramp out of its reach",
       [](LevelData& d, CourseFixtures&) {
         AddGate(d, {-1.55f, 0, 60}, true);
         AddGate(d, {0, 0, 66});  // half under the ramp, beside its probes
       },
       "gate 3 (x 0, z 66)", "out of the ramp's reach"},
      {"arena over gates",
       [](LevelData& d, CourseFixtures&) {
         // The arena is given no size here, yet from z 50 it must be found to reach the gates at z
         // 30.
         d.miniGamePositions = {{0, 0, 50}};
       },
       "arena 0 (x 0, z 50)", "overlaps gate 0"},
      {"gate past the finish",
       [](LevelData& d, CourseFixtures&) {
         AddGate(d, {0, 0, 200});
       },
       "gate 2 (x 0, z 200)", "past the finish"},
      {"holes that fill for nothing",
       [](LevelData&, CourseFixtures& fx) {
         // No door is named, as with the accepted grid at z 194, but this one lies before the
         // finish and so draws the warning.
         fx.holeGrids = {{.position = {0, 0, 100}, .x = 2, .z = 2}};
       },
       "hole grid 0 (x 0, z 100)", "fill for nothing"},
      {"a course longer than its road", [](LevelData& d, CourseFixtures&) { d.platformScales[1].z = 50; },
       "platforms", "no road from z 100 to 120"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that no change carries over into the next.
    LevelData d = Course();
    CourseFixtures fx;
    c.change(d, fx);
    std::vector<LevelFault> warnings = CheckLayout(d, fx);
    ASSERT_FALSE(warnings.empty());
    // Only the first warning is compared, so a change that causes several must still report the
    // expected one first.
    EXPECT_EQ(warnings[0].where, c.where);
    EXPECT_NE(warnings[0].what.find(c.says), std::string::npos) << warnings[0].what;
  }
}

}  // namespace
}  // namespace facet::level

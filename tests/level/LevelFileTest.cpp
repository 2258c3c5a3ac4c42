// Level files: the exact text form, a float-faithful round trip, and the faults check-level and
// the builder find in broken files.
#include <gtest/gtest.h>

#include "level/LevelFile.h"

namespace facet::level {
namespace {

// Builds a level with every list filled, then puts the level file functions through it and through
// hand-written texts. WriteLevelFile turns a LevelData into text, ReadLevelFile turns text back
// into an optional LevelData, and CheckLevelFile returns a list of faults for the same text. The
// tests pin the exact output first, then the round trip, then what a missing list means. The last
// two hold tables of bad texts and require the checker and the reader to agree: a text with faults
// must also give no level.
LevelData EveryKind() {
  LevelData d;
  d.DoorPositions = {{-2.580001f, 0, 30.1f}, {1.55f, 0.25f, 1e-7f}};
  d.doorAmount = {5, -12.5f};
  d.lockAmount = {0, 33.333332f};
  d.doorMoveBools = {false, true};
  d.questionMarkDoor = {true, false};
  d.closedDoor = {false, true};
  d.doorTypes = {DoorType::FirePower, DoorType::Width};
  d.pervaneDoor = {true, false};
  d.climberDoor = {true, true};
  d.platformPositions = {{0, 0, 100}};
  d.platformScales = {{6.4f, 1, 220}};
  d.miniGamePositions = {{0, 0, 85}};
  d.doublerPositions = {{-1.55f, 0, 55.5f}};
  d.basilamazPositions = {{-1.6f, 0, 56}};
  d.basilamazScales = {{3.2f, 1, 12}};
  d.multiplierPositions = {{0, 0, 54}};
  d.multiplierScales = {{9.99f, 1, 8}};
  d.tumsekMultiplierPositions = {{0, 0, 100}};
  d.tumsekMultiplierScales = {{6.4f, 1, 4}};
  d.reverseMultiplierPositions = {{1.6f, 0, 142}};
  d.reverseMultiplierScales = {{3.2f, 1, 8}};
  d.inGameVarilPositions = {{0, 0, 95}};
  d.inGameVarilPowers = {15};
  d.propellerPoses = {{-4.03f, 2.4f, 60}};
  // 180.00002f is the next float above 180, so a writer that drops digits would change it. The
  // minus sign of -0.0f is easy to lose, since -0.0f == 0.0f is true for plain floats.
  d.propellerRots = {{-0.0f, 180.00002f, 0}};
  d.finishPosition = {0, 0, 260};
  return d;
}

// The whole text is compared, so a reordered key, a space or a changed number form fails here.
// Whole floats keep a ".0" (5 becomes 5.0), and lists left empty are still written as [].
TEST(LevelFileTest, WritesOneLineWithTheKeysInFieldOrder) {
  LevelData d;
  // As a float this is about -2.57999992, yet the expected text says -2.58: the writer must give a
  // short decimal, not the digits of the value widened to double.
  d.DoorPositions = {{-2.58f, 0, 30}};
  d.doorAmount = {5};
  d.lockAmount = {0};
  d.doorMoveBools = {false};
  d.questionMarkDoor = {false};
  d.closedDoor = {true};
  // Gate kinds go into the file as numbers; FirePower is expected as 2.
  d.doorTypes = {DoorType::FirePower};
  d.pervaneDoor = {false};
  d.climberDoor = {true};
  d.finishPosition = {0, 0, 200};
  EXPECT_EQ(WriteLevelFile(d),
            R"({"DoorPositions":[{"x":-2.58,"y":0.0,"z":30.0}],"doorAmount":[5.0],"lockAmount":[0.0],)"
            R"("doorMoveBools":[false],"questionMarkDoor":[false],"closedDoor":[true],"doorTypes":[2],)"
            R"("pervaneDoor":[false],"climberDoor":[true],"platformPositions":[],"platformScales":[],)"
            R"("miniGamePositions":[],"doublerPositions":[],"basilamazPositions":[],"basilamazScales":[],)"
            R"("multiplierPositions":[],"multiplierScales":[],"tumsekMultiplierPositions":[],)"
            R"("tumsekMultiplierScales":[],"reverseMultiplierPositions":[],"reverseMultiplierScales":[],)"
            R"("inGameVarilPositions":[],"inGameVarilPowers":[],"propellerPoses":[],"propellerRots":[],)"
            R"("finishPosition":{"x":0.0,"y":0.0,"z":200.0}})");
}

TEST(LevelFileTest, ReadsBackTheVerySameNumbers) {
  const LevelData d = EveryKind();
  std::string text = WriteLevelFile(d);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  std::string error;
  std::optional<LevelData> back = ReadLevelFile(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, d);  // bit for bit, -0 and 1e-7 included
  // Writing the level again checks more than == can, because a difference that float comparison
  // passes over may still show in the text.
  EXPECT_EQ(WriteLevelFile(*back), text);
  EXPECT_TRUE(CheckLevelFile(text).empty());
}

// Only the lists may be left out. The finish has to be there, as the "{}" case further down is
// refused for lacking it. Whole numbers such as 1 are accepted for floats.
TEST(LevelFileTest, MissingListsAreEmpty) {
  std::optional<LevelData> d = ReadLevelFile(R"({"finishPosition":{"x":1,"y":2,"z":3}})");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->DoorPositions.empty());
  EXPECT_TRUE(d->propellerRots.empty());
  EXPECT_EQ(d->finishPosition, (Vec3{1, 2, 3}));
}

// Files far past what a course holds are refused quickly, with where, and without the stack or
// the memory of the machine.
TEST(LevelFileTest, RefusesFilesBeyondItsBounds) {
  // Ends in a comma with the object still open, so each text below adds one more key and the
  // closing brace. The finish itself is valid, which keeps a missing finish from being the first
  // fault.
  const std::string finish = R"({"finishPosition":{"x":0,"y":0,"z":1},)";
  std::string manyGates = finish + R"("DoorPositions":[)";
  // The comma goes before each entry but the first. 5000 entries of about 20 characters make some
  // 100 kB, far less than the 3 MB case below, so the entry count is what gets refused.
  for (int i = 0; i < 5000; ++i) manyGates += std::string(i ? "," : "") + R"({"x":0,"y":0,"z":1})";
  manyGates += "]}";
  struct Case {
    std::string text;
    const char* says;
  };
  // Each text breaks one bound: 200000 nested lists, 5000 gates against 4096, and 3 << 20 =
  // 3145728 spaces inside an otherwise valid empty list.
  const Case cases[] = {
      {finish + R"("doorAmount":)" + std::string(200000, '[') + std::string(200000, ']') + "}",
       "nested deeper"},
      {manyGates, "more than the 4096"},
      {finish + R"("doorAmount":[)" + std::string(3 << 20, ' ') + "]}", "bytes, more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<LevelFault> faults = CheckLevelFile(c.text);
    // Stops the test here when nothing was found, since faults[0] is read next.
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].Text().find(c.says), std::string::npos) << faults[0].Text();
    EXPECT_FALSE(ReadLevelFile(c.text));
  }
}

// A small corpus of broken files: each fault says where it is, and the builder refuses each.
TEST(LevelFileTest, CheckFindsEveryFaultAndSaysWhere) {
  struct Case {
    const char* text;
    std::vector<std::string> where;  // of each fault, in order
    const char* says;                // part of the first fault
  };
  const Case cases[] = {
      {"{\"DoorPositions\": [\n  {\"x\": 1,}\n]}", {"line 2, column 11"}, "not valid JSON"},
      {"", {"line 1, column 1"}, "not valid JSON"},
      {"[1,2]", {""}, "expected an object"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"DoorPositions":[{"x":0,"y":0,"z":1}],"doorAmount":[1,2]})",
       {"doorAmount", "lockAmount", "doorMoveBools", "questionMarkDoor", "closedDoor", "doorTypes",
        "pervaneDoor", "climberDoor"},
       "2 entries, but DoorPositions has 1"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"propellerPoses":[{"x":0,"y":0,"z":1}]})",
       {"propellerRots"},
       "0 entries, but propellerPoses has 1"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"doorTypes":[0,3,-1],"DoorPositions":[{"x":0,"y":0,"z":0},{"x":0,"y":0,"z":0},{"x":0,"y":0,"z":0}]})",
       {"doorTypes[1]", "doorTypes[2]", "doorAmount", "lockAmount", "doorMoveBools", "questionMarkDoor",
        "closedDoor", "pervaneDoor", "climberDoor"},
       "3 is not a gate kind"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"inGameVarilPowers":["ten"],"inGameVarilPositions":[{"x":0,"y":0,"z":0}]})",
       {"inGameVarilPowers[0]"},
       "expected a number"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"platformPositions":[{"x":0,"y":"up","z":0}],"platformScales":[{"x":1,"y":1}]})",
       {"platformPositions[0].y", "platformScales[0]"},
       "expected a number"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"closedDoor":[1],"DoorPositions":[]})",
       {"closedDoor[0]", "closedDoor"},
       "expected true or false"},
      {R"({"finishPosition":[0,0,0]})", {"finishPosition"}, "expected an object"},
      {"{}", {"finishPosition"}, "needs its finish"},  // a course nobody can win
      {R"({"finishPosition":{"x":0,"y":0}})", {"finishPosition"}, R"(no "z")"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"finishPosition":{"x":0,"y":0,"z":2}})",
       {"finishPosition"},
       "given twice"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1,"z":2}})", {"finishPosition.z"}, "given twice"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"DoorPositions":[{"x":0,"y":0,"z":3.4e38}]})",
       {"DoorPositions[0].z", "doorAmount", "lockAmount", "doorMoveBools", "questionMarkDoor", "closedDoor",
        "doorTypes", "pervaneDoor", "climberDoor"},
       "beyond"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"doorAmount":[-2e9]})",
       {"doorAmount[0]", "doorAmount"},
       "beyond"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1e39}})", {""}, "number overflow"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"doorPositions":[]})", {"doorPositions"}, "unknown key"},
      {R"({"finishPosition":{"x":0,"y":0,"z":1},"doorAmount":5})", {"doorAmount"}, "expected a list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<LevelFault> faults = CheckLevelFile(c.text);
    std::vector<std::string> where;
    for (const LevelFault& f : faults) where.push_back(f.where);
    // Compares the whole list, so an extra, missing or reordered fault fails as well as a wrong
    // place.
    EXPECT_EQ(where, c.where);
    ASSERT_FALSE(faults.empty());
    // Searches the message alone rather than Text(), as the place was already compared above.
    EXPECT_NE(faults[0].what.find(c.says), std::string::npos) << faults[0].what;

    std::string error;  // and the builder refuses the file
    // The reader must also fill in the error, so a caller that gets no level can say why.
    EXPECT_FALSE(ReadLevelFile(c.text, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace facet::level

/*
 * Checks the mapping between C++ structs and JSON text in both directions, along with a JSON
 * parser that works within limits. A struct takes part by listing its fields, through FACET_RECORD
 * or a hand-written RecordFields, and WriteRecord and ReadRecord work from that list. The tests
 * fix the exact text written, then the values read back, then the messages given for text that
 * does not fit.
 */
#include "platform/Records.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace facet {
namespace {

enum class GateKind { Amount = 0, Width = 1, FirePower = 2 };

struct Tuning {
  std::vector<int> levels;
  std::vector<float> speeds;
};
FACET_RECORD(Tuning, levels, speeds)

// A level-like record: keys that differ from member names, enums, bools, nested records.
struct Course {
  std::vector<Vec3> doorPositions;
  std::vector<float> doorAmount;
  std::vector<bool> closedDoor;
  std::vector<GateKind> doorTypes;
  Vec3 finishPosition;
  std::string name = "unnamed";
  int seed = 7;
  float speed = 1.5f;
  Tuning tuning;
};
// Written by hand because the first key, DoorPositions, is spelled differently from its member.
// The order of the tuple is the order of the keys in the text, so moving an entry changes what
// WriteRecord gives.
constexpr auto RecordFields(std::type_identity<Course>) {
  return std::tuple{Field("DoorPositions", &Course::doorPositions),
                    Field("doorAmount", &Course::doorAmount),
                    Field("closedDoor", &Course::closedDoor),
                    Field("doorTypes", &Course::doorTypes),
                    Field("finishPosition", &Course::finishPosition),
                    Field("name", &Course::name),
                    Field("seed", &Course::seed),
                    Field("speed", &Course::speed),
                    Field("tuning", &Course::tuning)};
}

// Compares bit patterns because == takes 0.0 and -0.0 as equal and a NaN as unequal to itself.
bool SameFloats(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  }
  return true;
}

TEST(RecordsTest, WritesCompactObjectInFieldOrderWithShortestFloats) {
  Course course;
  course.doorPositions = {{-2.580001f, 0.0f, 12.5f}, {0.3f, 1.0f, -1e-7f}};
  course.doorAmount = {3.0f, 0.1f};
  course.closedDoor = {true, false};
  course.doorTypes = {GateKind::Amount, GateKind::FirePower};
  course.finishPosition = {0, 0, 250};
  course.name = "Gate \"A\"";
  course.tuning.levels = {1, -4};

  // seed and speed are still at their defaults and speeds is empty, yet they appear in the text.
  // Whole floats keep a ".0", so 250 is written as 250.0, and enums go out as their numbers,
  // FirePower as 2.
  EXPECT_EQ(WriteRecord(course),
            R"({"DoorPositions":[{"x":-2.580001,"y":0.0,"z":12.5},{"x":0.3,"y":1.0,"z":-1e-07}],)"
            R"("doorAmount":[3.0,0.1],"closedDoor":[true,false],"doorTypes":[0,2],)"
            R"("finishPosition":{"x":0.0,"y":0.0,"z":250.0},"name":"Gate \"A\"","seed":7,"speed":1.5,)"
            R"("tuning":{"levels":[1,-4],"speeds":[]}})");
}

TEST(RecordsTest, RoundTripKeepsEveryValueExactly) {
  Course course;
  course.doorPositions = {{-2.580001f, 0.1f, 3.4028235e38f}, {1.17549435e-38f, -0.0f, 16777216.0f}};
  course.closedDoor = {false, true, true};
  course.doorTypes = {GateKind::Width};
  course.finishPosition = {1.0f / 3.0f, 2.0f / 3.0f, -7.25f};
  course.name = "ünïcode ✓";
  // INT_MIN is built by subtraction because 2147483648 does not fit an int, so the plain negated
  // literal would have a wider type.
  course.seed = -2147483647 - 1;
  course.tuning = {{0, 2147483647}, {0.7f}};

  std::string error;
  std::optional<Course> back = ReadRecord<Course>(WriteRecord(course), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->doorPositions, course.doorPositions);
  EXPECT_EQ(back->closedDoor, course.closedDoor);
  EXPECT_EQ(back->doorTypes, course.doorTypes);
  EXPECT_EQ(back->finishPosition, course.finishPosition);
  EXPECT_EQ(back->name, course.name);
  EXPECT_EQ(back->seed, course.seed);
  EXPECT_EQ(back->tuning.levels, course.tuning.levels);
  EXPECT_TRUE(SameFloats(back->tuning.speeds, course.tuning.speeds));
}

TEST(RecordsTest, FloatsSurviveTextForAWideSpreadOfBitPatterns) {
  // Every finite float must come back bit for bit: a 17-digit double text would pass, a
  // shortest-double text would not (it rounds through double), and a "%g" text would not either.
  Tuning tuning;
  // A linear congruential step, wrapping modulo 2^32, spreads the samples over signs, exponents
  // and fractions and gives the same list on each run. Its period is the full 2^32, so no pattern
  // comes twice here.
  std::uint32_t bits = 0x9e3779b9u;
  while (tuning.speeds.size() < 5000) {
    bits = bits * 1664525u + 1013904223u;
    float f = std::bit_cast<float>(bits);
    // Infinities and NaNs have no JSON number form, so they are passed over; the loop counts
    // accepted values and still ends with 5000.
    if (std::isfinite(f)) tuning.speeds.push_back(f);
  }
  std::optional<Tuning> back = ReadRecord<Tuning>(WriteRecord(tuning));
  ASSERT_TRUE(back);
  EXPECT_TRUE(SameFloats(back->speeds, tuning.speeds));
}

TEST(RecordsTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  std::string error;
  std::optional<Course> course =
      ReadRecord<Course>(R"({"doorAmount":[1,2.5],"extra":{"deep":[1,2]},"speed":4,"tuning":{}})", &error);
  ASSERT_TRUE(course) << error;
  EXPECT_TRUE(course->doorPositions.empty());
  EXPECT_EQ(course->doorAmount, (std::vector<float>{1.0f, 2.5f}));  // integers are fine for floats
  EXPECT_EQ(course->finishPosition, Vec3{});
  EXPECT_EQ(course->name, "unnamed");
  EXPECT_EQ(course->seed, 7);
  EXPECT_EQ(course->speed, 4.0f);
  EXPECT_TRUE(course->tuning.levels.empty());
}

TEST(RecordsTest, BadTextOrWrongTypeGivesNoRecordAndSaysWhere) {
  struct BadCase {
    const char* text;
    const char* where;  // must appear in the message
  };
  // Paths name the element as well as the key: in the DoorPositions case the first element is good
  // and the second has text in x, hence [1].x. A null is a wrong type here, not a missing key, and
  // -1e3 is refused for an enum although its value is whole.
  const BadCase cases[] = {
      {R"({"seed": 1,)", "line 1"},  // cut off
      {"", "line 1"},
      {"[1,2]", "expected an object"},
      {R"({"DoorPositions":[{"x":1,"y":2,"z":3},{"x":"left"}]})", "DoorPositions[1].x"},
      {R"({"finishPosition":[0,0,0]})", "finishPosition"},
      {R"({"seed":2.5})", "seed"},         // ints take JSON integers only
      {R"({"seed":3000000000})", "seed"},  // out of int range
      {R"({"closedDoor":[true,1]})", "closedDoor[1]"},
      {R"({"tuning":{"levels":[1,2,"3"]}})", "tuning.levels[2]"},
      {R"({"name":null})", "name"},
      {R"({"doorTypes":[-1e3]})", "doorTypes[0]"},
  };
  for (const BadCase& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadRecord<Course>(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
  }
}

// Hostile text is refused before a value is built, and says where; keys given twice are named.
TEST(RecordsTest, ParseJsonKeepsItsBoundsAndNamesRepeatedKeys) {
  struct Case {
    std::string text;
    JsonLimits limits;
    const char* says;  // empty: parses
  };
  const JsonLimits small{.maxBytes = 64, .maxDepth = 3, .maxEntries = 4};
  const Case cases[] = {
      {std::string(100000, '[') + std::string(100000, ']'), {}, "line 1, column 33: nested deeper than 32"},
      {"{\n \"a\": [[[1]]]}", small, "line 2, column 9: nested deeper than 3"},
      {"[[[1]]]", small, ""},
      {"[1,2,3,4,5]", small, "line 1, column 9: more than 4 entries"},
      {R"(["a,b,c,d,e", "[[[["])", small, ""},  // brackets and commas in text count for nothing
      {std::string(65, ' ') + "1", small, "66 bytes, more than the 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::string error;
    std::optional<Json> json = ParseJson(c.text, &error, c.limits);
    EXPECT_EQ(json.has_value(), *c.says == 0);
    // An empty says is found at position 0 of any string, so this line tests nothing for the cases
    // that parse.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }

  std::vector<std::string> repeats;
  std::optional<Json> json =
      ParseJson(R"({"a":1,"b":[{"x":1,"x":2}],"a":3,"c":{"d":{"e":0,"e":1}}})", nullptr, {}, &repeats);
  ASSERT_TRUE(json);
  // Repeats are listed in the order their second occurrence is met, so the inner x comes before a,
  // whose second value follows the whole of b.
  EXPECT_EQ(repeats, (std::vector<std::string>{".b[0].x", ".a", ".c.d.e"}));
  EXPECT_EQ(DumpJson(*json), R"({"a":3,"b":[{"x":2}],"c":{"d":{"e":1}}})");  // the last one counts, in place

  std::string wide = "{";  // many keys: kept in order, read at once
  for (int i = 0; i < 50000; ++i)
    wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
  json = ParseJson(wide + "}");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->size(), 50000u);
  EXPECT_EQ(json->begin().key(), "k0");
  EXPECT_EQ((*json)["k49999"], 49999);
}

struct Counters {
  std::int64_t big = 0;
  std::uint8_t small = 0;
};
FACET_RECORD(Counters, big, small)

TEST(RecordsTest, IntegerFieldsTakeTheirTypesWholeRangeAndNoMore) {
  std::optional<Counters> counters = ReadRecord<Counters>(R"({"big":9007199254740993,"small":255})");
  ASSERT_TRUE(counters);
  EXPECT_EQ(counters->big, 9007199254740993);  // 2^53 + 1: never went through a float or double
  EXPECT_EQ(counters->small, 255);
  // One past either end of 0 to 255; a narrowing cast would have turned these into 0 and 255.
  EXPECT_FALSE(ReadRecord<Counters>(R"({"small":256})"));
  EXPECT_FALSE(ReadRecord<Counters>(R"({"small":-1})"));
  // 2^64 - 1 would turn into -1 if it were cast to the signed 64-bit field.
  EXPECT_FALSE(ReadRecord<Counters>(R"({"big":18446744073709551615})"));
}

}  // namespace
}  // namespace facet

/*
 * Checks the text of a fixtures file against the record types and the course's limits, and turns
 * it into records only when no fault is found. CheckFixturesFile parses the text and hands the
 * JSON to Check, which goes through keys, lists and partner lengths first and through the grids'
 * own values last. The helpers append to one shared fault list instead of stopping at the first
 * fault, so a single run can report many. ReadFixturesFile runs the same check before it reads, so
 * both accept exactly the same texts.
 */
#include "level/CourseFixtures.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/Records.h"

namespace facet::level {
namespace {

constexpr std::string_view kLevelSuffix = ".json";
constexpr std::string_view kFixturesSuffix = ".fixtures.json";

// "parse error at line 1, column 5: syntax error ..." -> where "line 1, column 5".
LevelFault ParseFault(const std::string& message) {
  constexpr std::string_view kAt = "parse error at ";
  if (message.starts_with(kAt)) {
    auto colon = message.find(": ", kAt.size());
    // A message of another shape falls through to the last return, which keeps it whole and leaves
    // the place empty.
    if (colon != std::string::npos)
      return {message.substr(kAt.size(), colon - kAt.size()), "not valid JSON: " + message.substr(colon + 2)};
  }
  return {"", "not valid JSON: " + message};
}

// Keys of `json` that are no field of T, each a fault at `where`.
template <typename T>
void UnknownKeys(const Json& json, const std::string& where, std::vector<LevelFault>& faults) {
  if (!json.is_object()) return;
  for (const auto& [key, value] : json.items()) {
    // The fold compares the key with the name of each field of T and stops at the first match.
    bool known = std::apply([&, &k = key](const auto&... f) { return ((f.key == k) || ...); },
                            RecordFields(std::type_identity<T>{}));
    if (!known) faults.push_back({where.empty() ? key : where + "." + key, "unknown key"});
  }
}

// A number the course can carry through its float arithmetic, as in the level file: an obstacle
// 3e38 wide would stand over the whole road, and a position that far turns into NaN in the
// physics tree.
void InRange(float value, const std::string& where, std::vector<LevelFault>& faults) {
  // Written as a negated <= so that NaN, which fails every comparison, is a fault too; a plain >
  // would let it pass.
  if (!(std::abs(value) <= kMaxCoordinate))
    faults.push_back({where, fmt::format("{} is beyond +-{}", value, kMaxCoordinate)});
}
void InRange(Vec3 v, const std::string& where, std::vector<LevelFault>& faults) {
  InRange(v.x, where + ".x", faults);
  InRange(v.y, where + ".y", faults);
  InRange(v.z, where + ".z", faults);
}

// One list of the file: its values must read as T, within the bounds; a Vec3 needs all of x, y
// and z.
template <typename T>
void List(const Json& json, std::string_view key, std::vector<LevelFault>& faults) {
  auto found = json.find(std::string(key));
  if (found == json.end()) return;
  if (!found->is_array()) {
    faults.push_back({std::string(key), "expected a list"});
    return;
  }
  // Returning here gives an oversized list one fault, not one or more for each of its entries.
  if (found->size() > kMaxListEntries) {
    faults.push_back({std::string(key), fmt::format("{} entries, more than the {} a level may have",
                                                    found->size(), kMaxListEntries)});
    return;
  }
  for (std::size_t i = 0; i < found->size(); ++i) {
    const std::string where = fmt::format("{}[{}]", key, i);
    const Json& value = (*found)[i];
    std::string error;
    const std::optional<T> read = RecordFromJson<T>(value, &error);
    // An entry that does not read as T has no values to check, so it gets this one fault and the
    // loop goes on with the next.
    if (!read) {
      faults.push_back({where, error});
      continue;
    }
    UnknownKeys<T>(value, where, faults);
    if constexpr (std::is_same_v<T, Vec3>) {
      // This asks the JSON and not the Vec3 read from it, which no longer tells whether an axis
      // was written.
      for (const char* axis : {"x", "y", "z"})
        if (!value.contains(axis)) faults.push_back({where, fmt::format("no \"{}\"", axis)});
      InRange(*read, where, faults);
    } else {
      // Without a position the empty object stands in, so a missing one brings no unknown-key
      // fault.
      UnknownKeys<Vec3>(value.value("position", Json::object()), where + ".position", faults);
      InRange(read->position, where + ".position", faults);
      InRange(read->xDif, where + ".xDif", faults);
      InRange(read->zDif, where + ".zDif", faults);
    }
  }
}

// A missing key or a value that is not a list counts as 0 entries. Two partners that are both
// missing therefore agree, while two engelPositions without engelScales give "0 entries, but
// engelPositions has 2".
std::size_t Length(const Json& json, std::string_view key) {
  auto found = json.find(std::string(key));
  return found != json.end() && found->is_array() ? found->size() : 0;
}

void Check(const Json& json, std::optional<std::size_t> gateCount, std::vector<LevelFault>& faults) {
  if (!json.is_object()) {
    faults.push_back({"", "the fixtures are not an object"});
    return;
  }
  UnknownKeys<CourseFixtures>(json, "", faults);
  for (std::string_view key : {"engelPositions", "engelScales", "backSpeederPositions", "backSpeederScales",
                               "speedUpPositions", "speedUpScales"})
    List<Vec3>(json, key, faults);
  List<HoleGridPlacement>(json, "holeGrids", faults);
  for (auto [list, partner] :
       {std::pair{"engelScales", "engelPositions"}, std::pair{"backSpeederScales", "backSpeederPositions"},
        std::pair{"speedUpScales", "speedUpPositions"}}) {
    const std::size_t a = Length(json, list), b = Length(json, partner);
    if (a != b) faults.push_back({list, fmt::format("{} entries, but {} has {}", a, partner, b)});
  }
  // From here on one record is read from the whole object, so the grid checks run only on a file
  // whose lists had no fault.
  if (!faults.empty()) return;  // the grids below read as records
  std::string error;
  std::optional<CourseFixtures> fixtures = RecordFromJson<CourseFixtures>(json, &error);
  if (!fixtures) {
    faults.push_back({"", error});
    return;
  }
  for (std::size_t i = 0; i < fixtures->holeGrids.size(); ++i) {
    const HoleGridPlacement& g = fixtures->holeGrids[i];
    const std::string where = fmt::format("holeGrids[{}]", i);
    for (auto [name, n] : {std::pair{"x", g.x}, std::pair{"z", g.z}}) {
      // Both sides are bounded, so a grid has at most 24 * 24 = 576 holes; 0 is refused as well as
      // a negative number.
      if (n < 1 || n > kMaxHolesPerSide)
        faults.push_back(
            {where + "." + name, fmt::format("{} holes; a grid has 1 to {} a side", n, kMaxHolesPerSide)});
    }
    if (!(g.xDif > 0) || !(g.zDif > 0)) faults.push_back({where, "the spacing must be above 0"});
    // With 5 gates, doors -1 to 4 pass while -2 and 5 are faults. Without a gate count only
    // numbers below -1 can be refused.
    if (g.door < -1 || (gateCount && g.door >= static_cast<int>(*gateCount)))
      faults.push_back(
          {where + ".door", gateCount
                                ? fmt::format("gate {} does not exist: the level has {} gates (-1: no gate)",
                                              g.door, *gateCount)
                                : fmt::format("{} is no gate (-1: no gate)", g.door)});
  }
}

}  // namespace

std::string FixturesFileName(std::string_view levelFileName) {
  std::string_view stem = levelFileName;
  // A name without the suffix is kept whole: "Level07" also gives "Level07.fixtures.json".
  if (stem.ends_with(kLevelSuffix)) stem.remove_suffix(kLevelSuffix.size());
  return std::string(stem) + std::string(kFixturesSuffix);
}

// A fixtures name ends in ".json" too, so a search for level files by that suffix alone would also
// match it; this test tells them apart.
bool IsFixturesFileName(std::string_view fileName) { return fileName.ends_with(kFixturesSuffix); }

std::string WriteFixturesFile(const CourseFixtures& fixtures) { return WriteRecord(fixtures); }

std::vector<LevelFault> CheckFixturesFile(std::string_view text, std::optional<std::size_t> gateCount) {
  std::string error;
  std::optional<Json> json = ParseJson(text, &error);
  // Text that does not parse gives exactly one fault, since there is no JSON to check further.
  if (!json) return {ParseFault(error)};
  std::vector<LevelFault> faults;
  Check(*json, gateCount, faults);
  return faults;
}

std::optional<CourseFixtures> ReadFixturesFile(std::string_view text, std::optional<std::size_t> gateCount,
                                               std::string* error) {
  std::vector<LevelFault> faults = CheckFixturesFile(text, gateCount);
  if (!faults.empty()) {
    if (error) *error = faults.front().Text();
    return std::nullopt;
  }
  // The text is parsed a second time here; dereferencing the result relies on the check above
  // having parsed the same text without a fault.
  return RecordFromJson<CourseFixtures>(*ParseJson(text), error);
}

}  // namespace facet::level

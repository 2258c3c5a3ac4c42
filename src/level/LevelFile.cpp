#include "level/LevelFile.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <type_traits>

#include "platform/Records.h"

namespace facet::level {
namespace {

// The lists that must be as long as their partner: each gate list as DoorPositions, each scale,
// power or rotation list as its position list.
constexpr std::pair<std::string_view, std::string_view> kPartners[] = {
    {"doorAmount", "DoorPositions"},
    {"lockAmount", "DoorPositions"},
    {"doorMoveBools", "DoorPositions"},
    {"questionMarkDoor", "DoorPositions"},
    {"closedDoor", "DoorPositions"},
    {"doorTypes", "DoorPositions"},
    {"pervaneDoor", "DoorPositions"},
    {"climberDoor", "DoorPositions"},
    {"platformScales", "platformPositions"},
    {"basilamazScales", "basilamazPositions"},
    {"multiplierScales", "multiplierPositions"},
    {"tumsekMultiplierScales", "tumsekMultiplierPositions"},
    {"reverseMultiplierScales", "reverseMultiplierPositions"},
    {"inGameVarilPowers", "inGameVarilPositions"},
    {"propellerRots", "propellerPoses"},
};

// Bounds no designed course comes near: a hand-edited or damaged file beyond them is refused
// before it can cost seconds and gigabytes to build.
constexpr JsonLimits kLevelLimits{.maxBytes = std::size_t{1} << 20, .maxDepth = 8, .maxEntries = 1 << 16};
constexpr float kMaxAmount = 1e6f;  // gate numbers, lock and barrel powers

struct Checker {
  std::vector<LevelFault>& faults;

  void Fault(std::string where, std::string what) { faults.push_back({std::move(where), std::move(what)}); }

  // One value of type T at `where`.
  template <typename T>
  void Value(const Json& json, const std::string& where) {
    detail::ReadError error;
    T value{};
    if (!detail::ReadValue(json, value, error)) {
      std::string at = where + error.where;
      Fault(at, error.what);
      return;
    }
    if constexpr (std::is_same_v<T, float>) {
      InRange(value, kMaxAmount, where);
    } else if constexpr (std::is_same_v<T, DoorType>) {
      auto raw = json.get<std::int64_t>();
      if (!IsDoorType(raw))
        Fault(where, fmt::format("{} is not a gate kind (0 Amount, 1 Width, 2 FirePower)", raw));
    } else if constexpr (std::is_same_v<T, Vec3>) {
      for (const char* axis : {"x", "y", "z"}) {
        if (!json.contains(axis)) Fault(where, fmt::format("no \"{}\"", axis));
      }
      for (const auto& [key, v] : json.items()) {
        if (key != "x" && key != "y" && key != "z") Fault(where, fmt::format("unknown key \"{}\"", key));
      }
      InRange(value.x, kMaxCoordinate, where + ".x");
      InRange(value.y, kMaxCoordinate, where + ".y");
      InRange(value.z, kMaxCoordinate, where + ".z");
    }
  }

  // A number the game can carry through its float arithmetic: a gate at 3e38 would turn into
  // NaN in the physics tree.
  void InRange(float value, float limit, const std::string& where) {
    if (!(std::abs(value) <= limit)) Fault(where, fmt::format("{} is beyond +-{}", value, limit));
  }

  template <typename T>
  void Field(const Json& json, std::string_view key) {
    const std::string where(key);
    if constexpr (detail::IsVector<T>::value) {
      if (!json.is_array()) {
        detail::ReadError error;
        detail::TypeError(error, "a list", json);
        Fault(where, error.what);
        return;
      }
      if (json.size() > kMaxListEntries) {
        Fault(where,
              fmt::format("{} entries, more than the {} a level may have", json.size(), kMaxListEntries));
        return;
      }
      for (std::size_t i = 0; i < json.size(); ++i) {
        Value<typename T::value_type>(json[i], fmt::format("{}[{}]", key, i));
      }
    } else {
      Value<T>(json, where);
    }
  }
};

void Check(const Json& json, std::vector<LevelFault>& faults) {
  Checker checker{faults};
  if (!json.is_object()) {
    detail::ReadError error;
    detail::TypeError(error, "an object", json);
    checker.Fault("", "the level " + error.what);
    return;
  }
  std::map<std::string_view, std::size_t> lengths;  // of the lists that are lists
  std::apply(
      [&](const auto&... field) {
        auto one = [&](const auto& f) {
          using Member = std::remove_cvref_t<decltype(LevelData{}.*(f.member))>;
          auto found = json.find(std::string(f.key));
          if (found == json.end()) {
            lengths[f.key] = 0;
            if (f.key == "finishPosition")
              checker.Fault(std::string(f.key), "missing: a level needs its finish");
            return;
          }
          checker.Field<Member>(*found, f.key);
          if (found->is_array()) lengths[f.key] = found->size();
        };
        (one(field), ...);
      },
      RecordFields(std::type_identity<LevelData>{}));

  for (const auto& [key, value] : json.items()) {
    bool known = std::apply([&, &k = key](const auto&... f) { return ((f.key == k) || ...); },
                            RecordFields(std::type_identity<LevelData>{}));
    if (!known) checker.Fault(key, "unknown key");
  }
  for (auto [list, partner] : kPartners) {
    auto a = lengths.find(list), b = lengths.find(partner);
    if (a == lengths.end() || b == lengths.end() || a->second == b->second) continue;
    checker.Fault(std::string(list), fmt::format("{} entries, but {} has {}", a->second, partner, b->second));
  }
}

// "parse error at line 1, column 5: syntax error ..." -> where "line 1, column 5"; a bound the
// text goes past reads "line 1, column 5: nested deeper than ...".
LevelFault ParseFault(std::string message) {
  constexpr std::string_view kAt = "parse error at ";
  std::string_view rest = message;
  const bool syntax = rest.starts_with(kAt);
  if (syntax) rest.remove_prefix(kAt.size());
  const std::string what = syntax ? "not valid JSON: " : "";
  if (rest.starts_with("line ")) {
    if (auto colon = rest.find(": "); colon != rest.npos) {
      return {std::string(rest.substr(0, colon)), what + std::string(rest.substr(colon + 2))};
    }
  }
  return {"", (syntax ? what : "not a level file: ") + std::string(rest)};
}

// Every fault of the text and, when there are none, its value in `json`.
std::vector<LevelFault> Faults(std::string_view text, Json* json) {
  std::string error;
  std::vector<std::string> duplicates;
  std::optional<Json> parsed = ParseJson(text, &error, kLevelLimits, &duplicates);
  if (!parsed) return {ParseFault(std::move(error))};
  std::vector<LevelFault> faults;
  // The last one would win in the game; a hand edit that gives a key twice meant one of them.
  for (const std::string& key : duplicates) faults.push_back({key.substr(1), "given twice"});
  Check(*parsed, faults);
  if (faults.empty() && json) *json = *std::move(parsed);
  return faults;
}

}  // namespace

std::string WriteLevelFile(const LevelData& level) { return WriteRecord(level); }

std::vector<LevelFault> CheckLevelFile(std::string_view text) { return Faults(text, nullptr); }

std::optional<LevelData> ReadLevelFile(std::string_view text, std::string* error) {
  Json json;
  std::vector<LevelFault> faults = Faults(text, &json);
  if (!faults.empty()) {
    if (error) *error = faults.front().Text();
    return std::nullopt;
  }
  return RecordFromJson<LevelData>(json, error);
}

}  // namespace facet::level

#include "level/LevelFile.h"

#include <fmt/format.h>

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

struct Checker {
  bool strict;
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
    if constexpr (std::is_same_v<T, DoorType>) {
      auto raw = json.get<std::int64_t>();
      if (!IsDoorType(raw))
        Fault(where, fmt::format("{} is not a gate kind (0 Amount, 1 Width, 2 FirePower)", raw));
    } else if constexpr (std::is_same_v<T, Vec3>) {
      if (strict) {
        for (const char* axis : {"x", "y", "z"}) {
          if (!json.contains(axis)) Fault(where, fmt::format("no \"{}\"", axis));
        }
        for (const auto& [key, v] : json.items()) {
          if (key != "x" && key != "y" && key != "z") Fault(where, fmt::format("unknown key \"{}\"", key));
        }
      }
    }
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
      for (std::size_t i = 0; i < json.size(); ++i) {
        Value<typename T::value_type>(json[i], fmt::format("{}[{}]", key, i));
      }
    } else {
      Value<T>(json, where);
    }
  }
};

void Check(const Json& json, bool strict, std::vector<LevelFault>& faults) {
  Checker checker{strict, faults};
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
            return;
          }
          checker.Field<Member>(*found, f.key);
          if (found->is_array()) lengths[f.key] = found->size();
        };
        (one(field), ...);
      },
      RecordFields(std::type_identity<LevelData>{}));

  if (strict) {
    for (const auto& [key, value] : json.items()) {
      bool known = std::apply([&, &k = key](const auto&... f) { return ((f.key == k) || ...); },
                              RecordFields(std::type_identity<LevelData>{}));
      if (!known) checker.Fault(key, "unknown key");
    }
  }
  for (auto [list, partner] : kPartners) {
    auto a = lengths.find(list), b = lengths.find(partner);
    if (a == lengths.end() || b == lengths.end() || a->second == b->second) continue;
    checker.Fault(std::string(list), fmt::format("{} entries, but {} has {}", a->second, partner, b->second));
  }
}

// "parse error at line 1, column 5: syntax error ..." -> where "line 1, column 5".
LevelFault ParseFault(const std::string& message) {
  constexpr std::string_view kAt = "parse error at ";
  if (message.starts_with(kAt)) {
    auto colon = message.find(": ", kAt.size());
    if (colon != std::string::npos) {
      return {message.substr(kAt.size(), colon - kAt.size()), "not valid JSON: " + message.substr(colon + 2)};
    }
  }
  return {"", "not valid JSON: " + message};
}

}  // namespace

std::string WriteLevelFile(const LevelData& level) { return WriteRecord(level); }

std::vector<LevelFault> CheckLevelFile(std::string_view text) {
  std::vector<LevelFault> faults;
  std::string error;
  std::optional<Json> json = ParseJson(text, &error);
  if (!json) return {ParseFault(error)};
  Check(*json, /*strict=*/true, faults);
  return faults;
}

std::optional<LevelData> ReadLevelFile(std::string_view text, std::string* error) {
  std::string parseError;
  std::optional<Json> json = ParseJson(text, &parseError);
  if (!json) {
    if (error) *error = ParseFault(parseError).Text();
    return std::nullopt;
  }
  std::vector<LevelFault> faults;
  Check(*json, /*strict=*/false, faults);
  if (!faults.empty()) {
    if (error) *error = faults.front().Text();
    return std::nullopt;
  }
  return RecordFromJson<LevelData>(*json, error);
}

}  // namespace facet::level

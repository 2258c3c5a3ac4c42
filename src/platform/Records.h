// Record serializer: small structs of ints, floats, strings, bools, enums, lists and nested
// records, to and from JSON.
//
// A record lists its fields once, in order, right after its definition:
//
//   struct PowersList {
//     std::vector<int> finalVarilPowers;
//   };
//   FACET_RECORD(PowersList, finalVarilPowers)
//
// When a JSON key is not the member's name, list the fields by hand instead:
//
//   constexpr auto RecordFields(std::type_identity<Door>) {
//     return std::tuple{Field("DoorPositions", &Door::positions), Field("doorAmount", &Door::amount)};
//   }
//
// Either form goes at namespace scope, in the record's own namespace (it is found by
// argument-dependent lookup). Field values may be bool, any integer type, float, std::string, an
// enum (written as its integer), a record (Vec2 and Vec3 are records: {"x":..,"y":..,"z":..}),
// or a std::vector of any of these.
//
// Writing gives one compact JSON object with the keys in field order. Floats are written as the
// shortest text that reads back to the same float (-2.580001, not -2.5800008773803711); a NaN or
// infinite float has no JSON form and is written as null, which then fails to read back.
//
// Reading starts from a default-constructed record: a missing key leaves its field at its
// default (a list stays empty) and unknown keys are ignored. Text that is not JSON, or a value of
// the wrong type, fails the whole read with a message that says what and where
// ("DoorPositions[3].x: expected a number, got \"left\""). Integer fields take JSON integers
// only, in their type's range; float fields take any JSON number.
#pragma once

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/JsonFwd.h"
#include "platform/Math.h"
#include "platform/RecordFields.h"

namespace facet {

// Parses a whole JSON document in time linear in its size. On failure returns nothing and, when
// `error` is given, says what went wrong and where: "line 1, column 5: ..." (a syntax error
// starts "parse error at line ..."). A key given twice in one object keeps its last value; when
// `duplicateKeys` is given it gets the path of each repeat (".finishPosition.z", "[2].name").
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr,
                              const JsonLimits& limits = {},
                              std::vector<std::string>* duplicateKeys = nullptr);

// Compact one-line text of a value. Strings that are not valid UTF-8 are written with
// replacement characters instead of failing.
std::string DumpJson(const Json& value);

namespace detail {

template <typename T>
concept IsRecord = requires {
  RecordFields(std::type_identity<T>{});
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
inline constexpr bool kDependentFalse = false;

// Why a read failed: `where` is the path to the bad value (".DoorPositions[3].x"), built up on
// the way out of the recursion so a successful read builds no paths at all.
struct ReadError {
  std::string where;
  std::string what;
  std::string Message() const {
    if (where.empty()) return what;
    return (where.front() == '.' ? where.substr(1) : where) + ": " + what;
  }
};

// Fill in "expected <what>, got <a short picture of the value>" or "<value> is out of range";
// both return false so a reader can `return TypeError(...)`.
bool TypeError(ReadError& error, std::string_view expected, const Json& got);
bool RangeError(ReadError& error, const Json& got);
// Whether a JSON integer lies in [min, max].
bool IntegerInRange(const Json& json, std::int64_t min, std::uint64_t max);

template <typename T>
Json WriteValue(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, float>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return Json(value);
  } else if constexpr (IsVector<T>::value) {
    Json array = Json::array();
    // By value type: a vector<bool> hands out proxy references, not bools.
    for (const typename T::value_type& element : value) array.push_back(WriteValue(element));
    return array;
  } else if constexpr (IsRecord<T>) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... field) {
          ((object[std::string(field.key)] = WriteValue(value.*field.member)), ...);
        },
        RecordFields(std::type_identity<T>{}));
    return object;
  } else {
    static_assert(kDependentFalse<T>,
                  "not a record field type: use bool, an integer, float, std::string, an enum, "
                  "a record or a std::vector of these");
  }
}

template <typename T>
bool ReadInteger(const Json& json, T& out, ReadError& error) {
  if (!json.is_number_integer()) return TypeError(error, "an integer", json);
  constexpr auto kMin = static_cast<std::int64_t>(std::numeric_limits<T>::min());
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  if (!IntegerInRange(json, kMin, kMax)) return RangeError(error, json);
  out = json.is_number_unsigned() ? static_cast<T>(json.get<std::uint64_t>())
                                  : static_cast<T>(json.get<std::int64_t>());
  return true;
}

template <typename T>
bool ReadValue(const Json& json, T& out, ReadError& error) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) return TypeError(error, "true or false", json);
    out = json.get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) return TypeError(error, "a string", json);
    out = json.get<std::string>();
  } else if constexpr (std::is_same_v<T, float>) {
    if (!json.is_number()) return TypeError(error, "a number", json);
    out = json.get<float>();
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    if (!ReadInteger(json, raw, error)) return false;
    out = static_cast<T>(raw);
  } else if constexpr (std::is_integral_v<T>) {
    return ReadInteger(json, out, error);
  } else if constexpr (IsVector<T>::value) {
    if (!json.is_array()) return TypeError(error, "a list", json);
    out.clear();
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename T::value_type element{};
      if (!ReadValue(json[i], element, error)) {
        error.where = fmt::format("[{}]{}", i, error.where);
        return false;
      }
      out.push_back(std::move(element));
    }
  } else if constexpr (IsRecord<T>) {
    if (!json.is_object()) return TypeError(error, "an object", json);
    auto readField = [&](const auto& field) {
      auto found = json.find(std::string(field.key));
      if (found == json.end()) return true;  // missing: the field keeps its default
      if (ReadValue(*found, out.*field.member, error)) return true;
      error.where.insert(0, "." + std::string(field.key));
      return false;
    };
    return std::apply([&](const auto&... field) { return (readField(field) && ...); },
                      RecordFields(std::type_identity<T>{}));
  } else {
    static_assert(kDependentFalse<T>,
                  "not a record field type: use bool, an integer, float, std::string, an enum, "
                  "a record or a std::vector of these");
  }
  return true;
}

}  // namespace detail

template <detail::IsRecord T>
Json RecordToJson(const T& record) {
  return detail::WriteValue(record);
}

// The compact one-line JSON text of a record.
template <detail::IsRecord T>
std::string WriteRecord(const T& record) {
  return DumpJson(RecordToJson(record));
}

// The record held by a JSON value, or nothing with the reason in `error`.
template <detail::IsRecord T>
std::optional<T> RecordFromJson(const Json& json, std::string* error = nullptr) {
  T record{};
  detail::ReadError failure;
  if (!detail::ReadValue(json, record, failure)) {
    if (error) *error = failure.Message();
    return std::nullopt;
  }
  return record;
}

// The record written in a JSON text, or nothing with the reason in `error`.
template <detail::IsRecord T>
std::optional<T> ReadRecord(std::string_view text, std::string* error = nullptr,
                            const JsonLimits& limits = {}) {
  std::optional<Json> json = ParseJson(text, error, limits);
  if (!json) return std::nullopt;
  return RecordFromJson<T>(*json, error);
}

}  // namespace facet

// How one saved value is spelled in browser storage, which holds only text: "i:42" for an int,
// "f:-2.58" for a float. Floats are written shortest-exact, so what is read back is the very
// float that was set. Header-only and free of browser code, so the desktop tests check it too.
#pragma once

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/PrefsStore.h"

namespace facet::web {

// Every key of ours in browser storage starts with this, so other pages of the same site and
// other games keep theirs.
inline constexpr std::string_view kPrefKeyPrefix = "facet-run/";

inline std::string EncodePref(const PrefValue& value) {
  if (const int* i = std::get_if<int>(&value)) return fmt::format("i:{}", *i);
  return fmt::format("f:{}", std::get<float>(value));
}

// The value a stored text spells, or nothing for text that is not one of ours (hand-edited,
// cut short, from another version): such an entry is skipped, not guessed at.
inline std::optional<PrefValue> DecodePref(std::string_view text) {
  if (text.size() < 3 || text[1] != ':') return std::nullopt;
  std::string_view body = text.substr(2);
  if (text[0] == 'i') {
    int v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    return PrefValue{v};
  }
  if (text[0] == 'f') {
    // strtof: the web build's library has no floating-point from_chars.
    if (std::string_view(" \t\n\v\f\r+").find(body.front()) != std::string_view::npos) return std::nullopt;
    std::string copy(body);
    char* end = nullptr;
    float v = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    return PrefValue{v};
  }
  return std::nullopt;
}

}  // namespace facet::web

/*
 * Reads start options from the query string of the page's address, through JavaScript functions
 * that parse it anew on each call.
 */
#include "platform/web/PageAddress.h"

#include <emscripten/emscripten.h>

#include <charconv>
#include <string_view>

// clang-format off
EM_JS(int, facet_page_parameter, (const char* name, char* buffer, int capacity), {
  const text = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
  const needed = lengthBytesUTF8(text) + 1;
  if (needed <= capacity) stringToUTF8(text, buffer, capacity);
  return needed;
});

// A bare "?verbose" counts as set, since its value is empty rather than null; "verbose=0" does
// not.
EM_JS(int, facet_page_flag, (const char* name), {
  const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  return value !== null && value !== "0" ? 1 : 0;
});
// clang-format on

namespace facet::web {

// The first call only measures, terminator included: "abc" needs 4, and the final resize drops
// back to 3. A missing parameter gives an empty string.
std::string PageParameter(const char* name) {
  std::string text(static_cast<std::size_t>(facet_page_parameter(name, nullptr, 0)), '\0');
  facet_page_parameter(name, text.data(), static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  return text;
}

std::string SceneParameter() { return PageParameter("scene"); }

bool VerboseParameter() { return facet_page_flag("verbose") != 0; }

bool AutoplayParameter() { return facet_page_flag("autoplay") != 0; }

// The whole text must be a number from 1 to 9999: "12" gives 12, while "12a", "0" and empty text
// give 0.
int LevelParameter() {
  const std::string text = PageParameter("level");
  int level = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (error != std::errc() || end != text.data() + text.size() || level < 1 || level > 9999) return 0;
  return level;
}

}  // namespace facet::web

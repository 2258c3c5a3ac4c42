#include "platform/web/PageAddress.h"

#include <emscripten/emscripten.h>

#include <charconv>
#include <string_view>

// clang-format off
EM_JS(void, facet_page_parameter, (const char* name, char* buffer, int capacity), {
  stringToUTF8(new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "", buffer, capacity);
});

EM_JS(int, facet_page_flag, (const char* name), {
  const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  return value !== null && value !== "0" ? 1 : 0;
});
// clang-format on

namespace facet::web {

std::string SceneParameter() {
  char parameter[128] = {};
  facet_page_parameter("scene", parameter, sizeof parameter);
  return parameter;
}

bool VerboseParameter() { return facet_page_flag("verbose") != 0; }

bool AutoplayParameter() { return facet_page_flag("autoplay") != 0; }

int LevelParameter() {
  char parameter[16] = {};
  facet_page_parameter("level", parameter, sizeof parameter);
  const std::string_view text(parameter);
  int level = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (error != std::errc() || end != text.data() + text.size() || level < 1 || level > 9999) return 0;
  return level;
}

}  // namespace facet::web

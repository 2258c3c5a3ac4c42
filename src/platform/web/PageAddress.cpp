#include "platform/web/PageAddress.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, facet_scene_parameter, (char* buffer, int capacity), {
  stringToUTF8(new URLSearchParams(window.location.search).get("scene") || "", buffer, capacity);
});

EM_JS(int, facet_page_parameter, (const char* name, char* buffer, int capacity), {
  const text = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
  const needed = lengthBytesUTF8(text) + 1;
  if (needed <= capacity) stringToUTF8(text, buffer, capacity);
  return needed;
});

EM_JS(int, facet_verbose_parameter, (), {
  const value = new URLSearchParams(window.location.search).get("verbose");
  return value !== null && value !== "0" ? 1 : 0;
});
// clang-format on

namespace facet::web {

std::string SceneParameter() {
  char parameter[128] = {};
  facet_scene_parameter(parameter, sizeof parameter);
  return parameter;
}

std::string PageParameter(const char* name) {
  std::string text(static_cast<std::size_t>(facet_page_parameter(name, nullptr, 0)), '\0');
  facet_page_parameter(name, text.data(), static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  return text;
}

bool VerboseParameter() { return facet_verbose_parameter() != 0; }

}  // namespace facet::web

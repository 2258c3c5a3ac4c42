#include "platform/web/PageAddress.h"

#include <emscripten/emscripten.h>

// clang-format off
EM_JS(void, facet_scene_parameter, (char* buffer, int capacity), {
  stringToUTF8(new URLSearchParams(window.location.search).get("scene") || "", buffer, capacity);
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

bool VerboseParameter() { return facet_verbose_parameter() != 0; }

}  // namespace facet::web

// The web build's entry: the world with the browser's services, the scenes, and the page's loop.
// main() returns into the browser, which runs the frames from then on; the world lives on.

#include <emscripten/emscripten.h>

#include <string>

#include "content/DemoScene.h"
#include "content/MainScene.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/web/WebLoop.h"
#include "platform/web/WebServices.h"

// ?scene=NAME in the page's address picks another registered scene (for tests and tools).
// clang-format off
EM_JS(void, facet_scene_parameter, (char* buffer, int capacity), {
  stringToUTF8(new URLSearchParams(window.location.search).get("scene") || "", buffer, capacity);
});
// clang-format on

// ?verbose in the page's address (anything but ?verbose=0) puts the game's diagnostic lines on the
// console too, not only its warnings and errors.
// clang-format off
EM_JS(int, facet_verbose_parameter, (), {
  const value = new URLSearchParams(window.location.search).get("verbose");
  return value !== null && value !== "0" ? 1 : 0;
});
// clang-format on

namespace {

// Counted in saved progress on every start of the game: how often a player comes back.
constexpr const char* kLaunchesKey = "Launches";

}  // namespace

int main() {
  facet::web::LogToConsole();
  if (facet_verbose_parameter()) facet::log::SetLevel(facet::LogLevel::Info);
  auto* services = new facet::Services(facet::web::WebServices());
  int launches = services->prefs->GetInt(kLaunchesKey) + 1;
  services->prefs->SetInt(kLaunchesKey, launches);

  auto* world = new facet::World(services);  // both live as long as the page
  facet::RegisterMainScene(*world);
  facet::RegisterDemoScene(*world);

  char parameter[128] = {};
  facet_scene_parameter(parameter, sizeof parameter);
  std::string scene = *parameter ? parameter : facet::kMainScene;
  const double buildStart = emscripten_get_now();
  world->LoadSceneNow(scene);
  if (world->sceneName() != scene) {
    facet::log::Warn("web: no scene named '{}'; loading {}", scene, facet::kMainScene);
    world->LoadSceneNow(facet::kMainScene);
  }
  services->analytics->Event("GameLaunched", 0, facet::Params().Add("Launches", launches));
  facet::log::Info("web: scene {} built in {:.0f} ms, launch {}", world->sceneName(),
                   emscripten_get_now() - buildStart, launches);
  return facet::web::Run(*world);
}

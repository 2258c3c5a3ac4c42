// The web build's entry: the world with the browser's services, the scenes, and the page's loop.
// main() returns into the browser, which runs the frames from then on; the world lives on.
//
// Two page-address options for benchmarks and demonstrations: ?autoplay lets the sim's
// autoplayer play, and ?level=N starts at level N on progress kept in memory only, so a tool's
// page never writes over a player's saved progress.

#include <chrono>
#include <memory>
#include <string>

#include "app/AutoPlayer.h"
#include "app/Live.h"
#include "content/DemoScene.h"
#include "content/MainScene.h"
#include "content/Resources.h"
#include "flow/GameManager.h"
#include "flow/Settings.h"
#include "level/Keys.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/web/PageAddress.h"
#include "platform/web/WebLoop.h"
#include "platform/web/WebServices.h"
#include "sound/Sounds.h"

namespace {

// Counted in saved progress on every start of the game: how often a player comes back.
constexpr const char* kLaunchesKey = "Launches";

}  // namespace

int main() {
  facet::web::LogToConsole();
  if (facet::web::VerboseParameter()) facet::log::SetLevel(facet::LogLevel::Info);
  // The live services' addresses: the shipped data/live.json's, or the page's for tests.
  const facet::app::LiveAddresses live =
      facet::app::ReadLiveAddresses(facet::content::ShippedDataFolder() / "live.json");
  facet::web::WebServiceOptions options{.remoteAddress = live.remote, .analyticsAddress = live.analytics};
  facet::web::TakePageAddresses(options);
  auto* services = new facet::Services(facet::web::WebServices(options));
  if (const int level = facet::web::LevelParameter(); level > 0) {
    services->prefs = std::make_unique<facet::MemoryPrefs>();
    facet::keys::Level.Set(*services->prefs, level);
    facet::keys::LevelPref.Set(*services->prefs, level - 1);
    facet::log::Info("web: level {} on progress kept in memory", level);
  }
  // Before the first event: no event is kept or sent without the player's consent.
  services->analytics->SetEnabled(facet::settings::AnalyticsConsent(*services->prefs));
  int launches = services->prefs->GetInt(kLaunchesKey) + 1;
  services->prefs->SetInt(kLaunchesKey, launches);

  auto* world = new facet::World(services);  // both live as long as the page
  facet::RegisterMainScene(*world);
  facet::RegisterDemoScene(*world);

  facet::web::LoopOptions loop;
  loop.buildScene = [launches](facet::World& w) {
    // ?scene=NAME in the page's address picks another registered scene (for tests and tools).
    std::string scene = facet::web::SceneParameter();
    if (scene.empty()) scene = facet::kMainScene;
    const auto buildStart = std::chrono::steady_clock::now();
    w.LoadSceneNow(scene);
    if (w.sceneName() != scene) {
      facet::log::Warn("web: no scene named '{}'; loading {}", scene, facet::kMainScene);
      w.LoadSceneNow(facet::kMainScene);
    }
    w.services().analytics->Event("GameLaunched", 0, facet::Params().Add("Launches", launches));
    facet::log::Info(
        "web: scene {} built in {:.0f} ms, launch {}", w.sceneName(),
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count(),
        launches);
  };
  // The sounds are synthesized a part at a time between the frames after the first (the first
  // effect now, so that the first step does not make them all at once).
  if (facet::AudioService* audio = services->audio.get()) {
    auto sounds = std::make_shared<facet::sound::Loader>();
    sounds->Step(*audio);
    loop.startupPart = [sounds, audio] { return sounds->Step(*audio); };
  }
  if (facet::web::AutoplayParameter()) {
    // As `facet play --autoplay`: a new level each time the flow controller is a new one, and
    // advertisements that run to their end.
    facet::app::ApplyAdMode(*services->ads, facet::app::AdMode::Finished);
    loop.beforeStep = [player = std::make_shared<facet::app::AutoPlayer>(facet::app::AutoPlayerOptions{}),
                       level = static_cast<const facet::GameManager*>(nullptr)](facet::World& w) mutable {
      if (facet::GameManager::instance != level) {
        level = facet::GameManager::instance;
        player->NewLevel();
      }
      player->BeforeFrame(w);
    };
  }
  return facet::web::Run(*world, loop);
}

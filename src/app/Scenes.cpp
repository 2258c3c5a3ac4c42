/*
 * Registers the three scenes before loading, so the world knows the name it is asked for, then
 * compares the world's current scene name with the request to tell whether the load worked.
 */
#include "app/Scenes.h"

#include <ostream>

#include "content/DemoScene.h"
#include "content/GfxShowcase.h"
#include "content/MainScene.h"
#include "platform/World.h"

namespace facet::app {

bool LoadScene(World& world, const std::string& scene, std::string_view verb, std::ostream& err) {
  RegisterDemoScene(world);
  RegisterMainScene(world);
  RegisterGfxShowcase(world);
  world.LoadSceneNow(scene);
  if (world.sceneName() != scene) {
    err << "facet " << verb << ": no scene named '" << scene << "' (known: " << kMainScene << ", "
        << kDemoScene << ", " << kGfxShowcaseScene << ")\n";
    return false;
  }
  return true;
}

}  // namespace facet::app

#include "content/MainScene.h"

#include <string>

#include "content/Resources.h"
#include "content/RunObjects.h"
#include "content/Templates.h"
#include "level/Keys.h"
#include "level/LevelInitilazier.h"
#include "platform/Camera.h"
#include "platform/World.h"

namespace facet {
namespace {

void BuildCamera(World& world) {
  GameObject& camera = world.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.SetLocalPosition({0, 7, -9});
  camera.SetLocalRotation(Quat::LookRotation(Vec3{0, 0, 8} - camera.localPosition()));
  camera.AddComponent<Camera>().fieldOfView = 60;
}

// The level builder with its scene values. It builds the course in its creation step.
void BuildLevelInitilazier(World& world) {
  GameObject& o = world.CreateObject("LevelInitilazier");
  auto& builder = o.AddComponent<LevelInitilazier>();
  builder.platformPrefab = content::PlatformTemplate();
  builder.doorPrefab = content::DoorTemplate();
  builder.pervaneDoorPrefab = content::PervaneDoorTemplate();
  builder.climberDoorPrefab = content::ClimberDoorTemplate();
  builder.miniGamePrefab = content::MiniGameTemplate();
  builder.finishPrefab = content::FinishTemplate();
  builder.basilamazAlan = content::BasilamazTemplate();
  builder.multiplierPrefab = content::MultiplierTemplate();
  builder.doublerPrefab = content::DoublerTemplate();
  builder.reverseMultiPrefab = content::ReverseMultiplierTemplate();
  builder.tumsekMultiPrefab = content::TumsekMultiplierTemplate();
  builder.inGameVarilPrefab = content::InGameVarilTemplate();
  builder.propellarPrefab = content::PropellerTemplate();
  for (std::string_view name : content::kLevelFiles) {
    builder.levelJsons.push_back(
        content::LoadTextResource("levels/LevelJsons/" + std::string(name) + ".json"));
  }
  builder.defaultLevelFunnel = content::LoadTextResource(keys::LevelFunnel.resource);
  builder.defaultCoefficients = content::LoadTextResource(keys::DoorCoefficients.resource);
}

void BuildMainScene(World& world) {
  BuildCamera(world);
  BuildLevelInitilazier(world);
  content::AddRunObjects(world);
}

}  // namespace

void RegisterMainScene(World& world) { world.RegisterScene(kMainScene, BuildMainScene); }

}  // namespace facet

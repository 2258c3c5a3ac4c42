#include "content/MainScene.h"

#include <filesystem>
#include <iterator>
#include <string>

#include "ambient/SkyboxManager.h"
#include "ambient/WaterScript.h"
#include "content/ArenaTemplate.h"
#include "content/FixtureTemplates.h"
#include "content/Resources.h"
#include "content/RunObjects.h"
#include "content/Templates.h"
#include "course/LevelInitilazier.h"
#include "level/CourseFixtures.h"
#include "level/Keys.h"
#include "platform/Camera.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sky.h"
#include "platform/services/Services.h"

namespace facet {
namespace {

namespace colors {
inline constexpr Color kWater = Color::Hex(0x34c6d3);
}  // namespace colors

// A sky look: the colour overhead and the colour at the horizon, which also tints the fog.
Material SkyLook(Color zenith, Color horizon) {
  Material m{.shader = "sky", .color = zenith};
  m.SetFloat("_HorizonR", horizon.r);
  m.SetFloat("_HorizonG", horizon.g);
  m.SetFloat("_HorizonB", horizon.b);
  return m;
}

// The sky drifts through a few gentle looks over a level: clear day, a warm afternoon, a fresh
// teal morning. A level runs about half a minute and reloads the scene, so the looks change
// every ten seconds to show them all; each fades in over seconds, never in one frame.
void BuildSky(World& world) {
  const Material looks[] = {
      SkyLook(Color::Hex(0x3f8ee8), Color::Hex(0xdbedff)),
      SkyLook(Color::Hex(0x6a7fd8), Color::Hex(0xffd9bd)),
      SkyLook(Color::Hex(0x2fa3c9), Color::Hex(0xd4f7ef)),
  };
  GameObject& o = world.CreateObject("Sky");
  o.AddComponent<Sky>().material = looks[0];
  auto& cycle = o.AddComponent<SkyboxManager>();
  cycle.materials.assign(std::begin(looks), std::end(looks));
  cycle.delay = 10;
  cycle.blendSeconds = 4;
}

// Water on both sides of the road, from behind the start to past the longest shipped course
// (its finish is near z 350), flowing back past the vehicle.
// It has no collider: nothing on the course stands on it or casts rays at it.
void BuildWater(World& world) {
  GameObject& o = world.CreateObject("Water");
  o.SetLocalPosition({0, -0.8f, 380});
  o.SetLocalScale({160, 1, 900});
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = mesh::kQuad;
  r.material.color = colors::kWater;
  r.material.texture = "stripes";
  r.material.SetFloat("_Glossiness", 0.8f);
  r.castShadows = false;
  o.AddComponent<WaterScript>().yMoveSpeed = -0.15f;
}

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
  builder.engelPrefab = content::EngelTemplate();
  builder.backSpeederPrefab = content::BackSpeederTemplate();
  builder.speedUpPrefab = content::SpeedUpTemplate();
  builder.holeGridPrefab = content::CourseHoleGridTemplate();
  for (std::string_view name : content::kLevelFiles) {
    builder.levelJsons.push_back(
        content::LoadTextResource("levels/LevelJsons/" + std::string(name) + ".json"));
    // A level without fixtures has no file beside it.
    const std::string fixtures = "levels/LevelJsons/" + level::FixturesFileName(std::string(name) + ".json");
    std::error_code ec;
    builder.fixtureJsons.push_back(std::filesystem::exists(content::ShippedDataFolder() / fixtures, ec)
                                       ? content::LoadTextResource(fixtures)
                                       : TextResource{fixtures, {}});
  }
  builder.defaultLevelFunnel = content::LoadTextResource(keys::LevelFunnel.resource);
  builder.defaultCoefficients = content::LoadTextResource(keys::DoorCoefficients.resource);
}

void BuildMainScene(World& world) {
  // A document fetched in the background since the last level counts from this level on.
  world.services().remoteConfig->TakeFetched();
  BuildSky(world);
  BuildWater(world);
  BuildCamera(world);
  BuildLevelInitilazier(world);
  content::AddRunObjects(world);
}

}  // namespace

void RegisterMainScene(World& world) { world.RegisterScene(kMainScene, BuildMainScene); }

}  // namespace facet

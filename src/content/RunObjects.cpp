/*
 * Fills a world with what a run needs: the object pools, the game flow object with its values, the
 * screens, then the vehicle and the camera that follows it. AddRunObjects is the way in, and the
 * order of its calls matters. The screen builders work on the GameManager made before them, and
 * the camera is set up last because it is placed from the spawned vehicle's position.
 */
#include "content/RunObjects.h"

#include "combat/ObjectPooler.h"
#include "content/ArenaTemplate.h"
#include "content/Layers.h"
#include "content/OfferScreens.h"
#include "content/Resources.h"
#include "content/Screens.h"
#include "content/Vehicle.h"
#include "flow/GameManager.h"
#include "flow/MenuMusic.h"
#include "level/Keys.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "runner/CameraFollow.h"

namespace facet::content {
namespace {

// The three views, as the vehicle minus the camera and the camera's angles.
constexpr Vec3 kRunnerOffset{0, -5.4f, 6.8f};
constexpr Vec3 kRunnerAngles{32, 0, 0};
// Being vehicle minus camera, a negative y lifts the camera and a positive z sets it back: this
// view stands 9 above the vehicle and 6.5 behind it along z.
constexpr CameraValues kMiniGameView{.Angle = {50, 0, 0}, .Offset = {0, -9, 6.5f}};
constexpr CameraValues kFinishView{.Angle = {24, 0, 0}, .Offset = {0, -4.2f, 8.5f}};

// Reuses the world's main camera when there is one, so whatever already hangs on it stays;
// otherwise makes a tagged one.
Camera& MainCamera(World& world) {
  if (Camera* camera = world.mainCamera()) return *camera;
  GameObject& o = world.CreateObject("Main Camera");
  o.SetTag("MainCamera");
  return o.AddComponent<Camera>();
}

Template GainTextTemplate() {
  return {GameManager::kGainTextPoolName, [](GameObject& root) {
            root.AddComponent<UiRect>().AnchorAt({0.5f, 0.5f}, {300, 90});
            auto& label = root.AddComponent<UiLabel>();
            label.fontSize = 64;
            label.color = {0, 1, 0, 1};
          }};
}

Template BurstTemplate(const char* name, Color color, int count) {
  return {name, [color, count](GameObject& root) {
            // With a rate of 0 the whole effect is the one burst of `count` particles.
            root.AddComponent<ParticleEffect>().Set({.duration = 0.2f,
                                                     .rate = 0,
                                                     .burstCount = count,
                                                     .lifetime = 0.7f,
                                                     .speed = 4,
                                                     .spread = 70,
                                                     .gravity = 9,
                                                     .size = 0.12f,
                                                     .color = color});
          }};
}

void AddPools(World& world) {
  GameObject& o = world.CreateObject("ObjectPooler");
  auto& pooler = o.AddComponent<ObjectPooler>();
  pooler.pools = {
      {"Bullet", BulletTemplate(), kBulletPool},
      {GameManager::kGainTextPoolName, GainTextTemplate(), kGainTextPool},
      {"MoneyBlast", BurstTemplate("MoneyBlast", Color::Hex(0x40c057), 24), kMoneyBlastPool},
      {"KutuOpenParticle", BurstTemplate("KutuOpenParticle", Color::Hex(0xfcc419), 40), kKutuOpenPool},
  };
}

// The camera keeps the authored runner view; the follower fills view 0 from it.
void AddCameraFollow(World& world, GameObject& vehicle) {
  Camera& camera = MainCamera(world);
  GameObject& o = camera.gameObject();
  // Subtracting the offset turns it back into a camera position: for a vehicle at the origin, 0 -
  // (0, -5.4, 6.8) gives (0, 5.4, -6.8).
  o.SetPosition(vehicle.position() - kRunnerOffset);
  o.SetEulerAngles(kRunnerAngles);
  camera.fieldOfView = 60;
  GameObject& confetti = world.CreateObject("WinConfetti", &o);
  confetti.SetLocalPosition({0, 1.5f, 6});
  confetti.AddComponent<ParticleEffect>().Set({.duration = 1.5f,
                                               .rate = 80,
                                               .burstCount = 60,
                                               .lifetime = 1.6f,
                                               .speed = 5,
                                               .spread = 50,
                                               .gravity = 6,
                                               .color = Color::Hex(0xf783ac)});
  // More than one child means the camera had some before the confetti, which then stands behind
  // them. Taking all of them off and putting the confetti back first moves it to the front, with
  // the others following in their old order.
  if (o.childCount() > 1) {
    // The celebration must be the camera's first child.
    confetti.SetParent(nullptr, true);
    // A copy, because SetParent changes the camera's own child list during the loop. The confetti
    // is already off, so only the others are in it.
    std::vector<GameObject*> others(o.children().begin(), o.children().end());
    for (GameObject* c : others) c->SetParent(nullptr, true);
    confetti.SetParent(&o, true);
    for (GameObject* c : others) c->SetParent(&o, true);
  }
  auto& follow = o.AddComponent<CameraFollow>();
  follow.target = Ref<GameObject>(&vehicle);
  follow.clamped = true;
  follow.clamp = {-1.2f, 1.2f};
  // The order is the view's index: 0 runner, 1 mini game, 2 finish.
  follow._camValues = {CameraValues{kRunnerAngles, kRunnerOffset}, kMiniGameView, kFinishView};
}

// The course's double-shoot gate, shown on the double-shoot level only.
GameObject& AddDoubleShootDoor(World& world) {
  GameObject& door = world.CreateObject("DoubleShootDoor");
  door.SetTag("DoubleShootDoor");
  door.SetPosition({0, 0, kDoubleShootDoorZ});
  // Centred at half its height, 1.3 of 2.6, so the trigger box reaches from the door's own y up to
  // 2.6 above it. The visible face is a separate child, slightly smaller and without a collider.
  door.AddComponent<BoxCollider>(Vec3{6.4f, 2.6f, 0.4f}, Vec3{0, 1.3f, 0}).SetTrigger(true);
  GameObject& face = world.CreateObject("Face", &door);
  face.SetLocalPosition({0, 1.3f, 0});
  face.SetLocalScale({6.2f, 2.4f, 0.05f});
  auto& look = face.AddComponent<MeshRenderer>();
  look.material.color = Color::Hex(0xcc5de8, 0.6f);
  door.SetActive(false);
  return door;
}

}  // namespace

void AddRunObjects(World& world) {
  AddPools(world);

  GameObject& flow = world.CreateObject("GameManager");
  auto& gm = flow.AddComponent<GameManager>();
  flow.AddComponent<MenuMusic>();
  gm.dropObject = PrintTemplate();
  gm.objYPos = kPrintHeight;
  gm.objRot = kPrintAngles;
  gm.objScale = kPrintScale;
  gm.rollerNumber = 1;
  gm.collectableGoPositions.assign(kCollectableGoPositions.begin(), kCollectableGoPositions.end());
  gm.defaultDiamondMeltSpeed = LoadTextResource(keys::DiamondMeltSpeed.resource);
  gm.doubleShootDoor = Ref<GameObject>(&AddDoubleShootDoor(world));
  BuildScreens(world, gm);
  // This reads gm.startCanvas and gm.winCanvas and quietly leaves out the shop, the start offers
  // or the win screen's hand progress when the canvas is null, so it has to follow BuildScreens.
  BuildOfferScreens(world, gm);

  GameObject& vehicle = world.Spawn(VehicleTemplate(), kVehicleStart);
  AddCameraFollow(world, vehicle);
}

}  // namespace facet::content

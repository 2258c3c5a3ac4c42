// A playable level scene for the run's tests: the real run objects (game flow, screens, vehicle,
// camera, pools) on a straight road with the real finish, plus whatever a test adds to the
// course. Input goes through the real input layer: a tap on the start screen starts the run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "combat/ObjectPooler.h"
#include "content/Layers.h"
#include "content/RunObjects.h"
#include "content/Screens.h"
#include "content/Templates.h"
#include "content/Vehicle.h"
#include "course/LevelInitilazier.h"
#include "flow/GameManager.h"
#include "level/LevelFile.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/services/Services.h"
#include "platform/ui/UiRect.h"
#include "runner/DropObject.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"
#include "runner/SingleDiamond.h"
#include "support/LogCapture.h"
#include "support/SceneFixture.h"

namespace facet::test {

class RunFixture : public LogFixture {
 protected:
  // Course objects a test adds while the scene is built.
  std::function<void(World&)> course;
  float roadLength = 240;
  float finishZ = 200;
  bool withFinish = true;
  // Build the course through a level builder from these levels (the sim's tests); else the road
  // and the finish are placed directly.
  std::vector<LevelData> levels;

  // Builds and loads the scene, then runs one frame so every start step has run.
  void Load() {
    world.RegisterScene(kLevelScene, [this](World& w) { Build(w); });
    world.LoadSceneNow(kLevelScene);
    Step();
  }

  GameManager& gm() { return *GameManager::instance; }
  PlayerMovement& runner() { return *PlayerMovement::instance; }
  PlayerController& stack() { return *PlayerController::instance; }
  GameObject& vehicle() { return runner().gameObject(); }
  PrefsStore& prefs() { return *world.services().prefs; }
  RemoteConfig& remote() { return *world.services().remoteConfig; }
  void SetRemote(const std::string& json) { ASSERT_TRUE(remote().LoadDocument(json)); }

  // A tap on a screen element, through the pointer: down one frame, up the next.
  void Tap(const GameObject& element) {
    auto* rect = element.GetComponent<UiRect>();
    ASSERT_NE(rect, nullptr);
    Vec2 at = rect->ScreenRect().center();
    Touch(at.x / world.screen().width, at.y / world.screen().height);
    Step();
    Release();
    Step();
  }
  // The player's first tap: the start screen.
  void StartRun() {
    GameObject* start = gm().startCanvas->FindChild(content::kStartButton);
    ASSERT_NE(start, nullptr);
    Tap(*start);
    ASSERT_TRUE(gm().started);
  }

  // A trigger volume on the course: tag, layer, box size, centred at `at`.
  static GameObject& Volume(World& w, const char* tag, Vec3 at, Vec3 size, int layer = layers::kDefault) {
    GameObject& o = w.CreateObject(tag);
    o.SetTag(tag);
    o.SetLayer(layer);
    o.SetPosition(at);
    o.AddComponent<BoxCollider>(size).SetTrigger(true);
    return o;
  }

  // Prints on the road: root objects wearing a diamond model.
  std::vector<GameObject*> Prints() const {
    std::vector<GameObject*> out;
    for (GameObject* root : world.roots()) {
      if (root->GetComponent<DropObject>()) out.push_back(root);
    }
    return out;
  }

  // The shown diamonds of the main stack.
  int ShownDiamonds() {
    int n = 0;
    for (const Ref<GameObject>& d : stack().diamondsInside) n += d->activeSelf() ? 1 : 0;
    return n;
  }

 private:
  void Build(World& w) {
    if (!levels.empty()) {
      GameObject& o = w.CreateObject("LevelInitilazier");
      auto& builder = o.AddComponent<LevelInitilazier>();
      builder.platformPrefab = content::PlatformTemplate();
      builder.doorPrefab = content::DoorTemplate();
      builder.finishPrefab = content::FinishTemplate();
      builder.basilamazAlan = content::BasilamazTemplate();
      builder.multiplierPrefab = content::MultiplierTemplate();
      builder.doublerPrefab = content::DoublerTemplate();
      std::string funnel = "{\"levelFunnel\":[";
      for (std::size_t i = 0; i < levels.size(); ++i) {
        builder.levelJsons.push_back({"level" + std::to_string(i), level::WriteLevelFile(levels[i])});
        funnel += (i ? "," : "") + std::to_string(i);
      }
      builder.defaultLevelFunnel = {"funnel", funnel + "]}"};
      builder.defaultCoefficients = {"coefficients", "{\"doorCoefficients\":[1]}"};
    } else {
      GameObject& road = w.Spawn(content::PlatformTemplate(), {0, 0, roadLength / 2 - 10});
      road.SetLocalScale({content::kRoadWidth, 1, roadLength});
      if (withFinish) w.Spawn(content::FinishTemplate(), {0, 0, finishZ});
    }
    if (course) course(w);
    content::AddRunObjects(w);
  }
};

// A short straight level for the level builder: road, an optional row of gates, the finish.
inline LevelData StraightLevel(float finishZ) {
  LevelData level;
  level.platformPositions = {{0, 0, finishZ / 2 - 5}};
  level.platformScales = {{content::kRoadWidth, 1, finishZ + 10}};
  level.finishPosition = {0, 0, finishZ};
  return level;
}

}  // namespace facet::test

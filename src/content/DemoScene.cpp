#include "content/DemoScene.h"

#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Random.h"
#include "platform/services/Services.h"

namespace facet {
namespace {

// The demo's own behaviours live here: nothing else uses them.

// Drives along +z and starts over at the near end when it leaves the far end.
class Cruiser : public Component {
 public:
  float speed = 3;  // units per second
  float startZ = 0;
  float endZ = 40;

 protected:
  void OnUpdate() override {
    Vec3 p = gameObject().localPosition();
    p.z += speed * DeltaTime();
    if (p.z > endZ) p.z = startZ + (p.z - endZ);
    gameObject().SetLocalPosition(p);
  }
};

// Lit while anything overlaps its trigger.
class GateLight : public Component {
 public:
  Color idle = Color::Hex(0x3d5a80);
  Color lit = Color::Hex(0xf4a261);

 protected:
  void OnCreate() override { Paint(); }
  void OnTriggerEnter(Collider&) override {
    ++inside_;
    Paint();
  }
  void OnTriggerExit(Collider&) override {
    if (inside_ > 0) --inside_;
    Paint();
  }

 private:
  void Paint() {
    if (auto* r = GetComponent<MeshRenderer>()) r->material.color = inside_ > 0 ? lit : idle;
  }
  int inside_ = 0;
};

GameObject& Box(World& world, std::string name, Vec3 position, Vec3 scale, Color color) {
  GameObject& o = world.CreateObject(std::move(name));
  o.SetLocalPosition(position);
  o.SetLocalScale(scale);
  o.AddComponent<MeshRenderer>().material.color = color;
  return o;
}

void BuildDemoScene(World& world) {
  Random fallback(1);  // a world always has a source; this only guards a half-made bundle
  Random& random = world.services().random ? *world.services().random : fallback;

  GameObject& camera = world.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.SetLocalPosition({0, 7, -8});
  camera.SetLocalRotation(Quat::LookRotation(Vec3{0, 0, 9} - camera.localPosition()));
  camera.AddComponent<Camera>().fieldOfView = 60;

  Box(world, "Ground", {0, -0.25f, 20}, {6, 0.5f, 48}, Color::Hex(0x8d99ae)).SetTag("Ground");

  // Cruisers in random lanes at random speeds.
  const Color colors[] = {Color::Hex(0xe63946), Color::Hex(0x2a9d8f), Color::Hex(0xe9c46a),
                          Color::Hex(0x9b5de5)};
  for (int i = 0; i < 4; ++i) {
    float lane = random.Range(-2.4f, 2.4f);
    float z = random.Range(0.0f, 36.0f);
    GameObject& box = Box(world, "Cruiser", {lane, 0.4f, z}, Vec3::One() * 0.8f, colors[i]);
    box.AddComponent<Cruiser>().speed = random.Range(2.0f, 5.0f);
  }

  // One that pulses and turns: two endless tweens on the same object.
  GameObject& pulser = Box(world, "Pulser", {-1.8f, 1.2f, 14}, Vec3::One(), Color::Hex(0xf15bb5));
  world.tweens().Scale(pulser, 1.5f, 0.6f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  world.tweens().LocalRotateBy(pulser, {0, 360, 0}, 4).SetEase(Ease::Linear).SetLoops(-1);

  // A gate across the road that lights up while the shuttle is inside it.
  GameObject& gate = Box(world, "Gate", {1, 0.9f, 10}, {2.4f, 1.8f, 0.3f}, Color::White());
  gate.AddComponent<BoxCollider>().SetTrigger(true);
  gate.AddComponent<GateLight>();

  GameObject& shuttle = Box(world, "Shuttle", {1, 0.5f, 6}, Vec3::One() * 0.7f, Color::Hex(0xfefae0));
  shuttle.AddComponent<BoxCollider>().SetTrigger(true);
  world.tweens().Move(shuttle, Axis::Z, 14, 2.0f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

}  // namespace

void RegisterDemoScene(World& world) { world.RegisterScene(kDemoScene, BuildDemoScene); }

}  // namespace facet

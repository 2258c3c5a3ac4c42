/*
 * Builds a fixed display scene of road, water, vehicle, gates, prints, barrels and an optional
 * screen layer, then registers it so a world can load it by name. BuildGfxShowcase derives
 * positions along the course from two values, the clamped course length and the vehicle's z, and
 * passes them to the smaller builders. Those builders create their world objects through Place,
 * Mesh and Label, while BuildScreen has its own helpers for rect-based elements. After the build,
 * Roll and Flow are the only code here that runs each frame.
 */
#include "content/GfxShowcase.h"

#include <cmath>
#include <string>

#include "platform/Camera.h"
#include "platform/World.h"
#include "platform/gfx/MeshNames.h"
#include "platform/render/DeformableMesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"

namespace facet {
namespace {

// Turns its object about its local x: the drum rolling on.
class Roll : public Component {
 public:
  // A full turn takes three seconds.
  float degreesPerSecond = 120;

 protected:
  // Scaling by the frame time keeps the turning speed the same at any frame rate.
  void OnUpdate() override { gameObject().Rotate({degreesPerSecond * DeltaTime(), 0, 0}); }
};

// Scrolls its renderer's texture along the course: water flowing by.
class Flow : public Component {
 public:
  float speed = 0.25f;  // repeats per second

 protected:
  void OnUpdate() override {
    if (auto* r = GetComponent<MeshRenderer>()) {
      // The wrap keeps the offset within one repeat, so it never grows large enough to lose float
      // precision. At 0.25 repeats per second it starts over every four seconds, and a tiling
      // texture looks the same one whole repeat later.
      r->material.textureOffset.y = std::fmod(r->material.textureOffset.y + speed * DeltaTime(), 1.0f);
    }
  }
};

// A negative glossiness means the material keeps its own value. Callers use the returned renderer
// to set a texture or turn shadows off.
MeshRenderer& Mesh(GameObject& o, const char* mesh, Color color, float glossiness = -1) {
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = mesh;
  r.material.color = color;
  if (glossiness >= 0) r.material.SetFloat("_Glossiness", glossiness);
  return r;
}

// Position and scale are local, so under a scaled parent both are multiplied by the parent's
// scale. Children that carry text cancel this with an inverse scale.
GameObject& Place(World& world, const char* name, Vec3 position, Vec3 scale, GameObject* parent = nullptr) {
  GameObject& o = world.CreateObject(name, parent);
  o.SetLocalPosition(position);
  o.SetLocalScale(scale);
  return o;
}

TextLabel& Label(GameObject& o, std::string text, float size, Color color = Color::White()) {
  auto& t = o.AddComponent<TextLabel>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = color;
  return t;
}

const Color kDiamond = Color::Hex(0x6fe3ff);

// The vehicle: a rolling drum studded with diamonds, a hand on each side.
void BuildVehicle(World& world, float z) {
  GameObject& vehicle = Place(world, "Vehicle", {0, 0, z}, Vec3::One());
  // The roller stays at unit scale and the drum's stretch sits on its own child, so the diamonds
  // beside it are not distorted. The hands hang from the vehicle instead, so they do not turn with
  // Roll.
  GameObject& roller = Place(world, "Roller", {0, 0.95f, 0}, Vec3::One(), &vehicle);
  roller.AddComponent<Roll>();
  Mesh(Place(world, "Drum", {}, {2.4f, 1.6f, 1.6f}, &roller), mesh::kDrum, Color::Hex(0xffb347), 0.5f);
  // Diamonds stand out of the drum's surface in rings, table outward.
  const int around = 12;
  const float lanes[] = {-0.8f, 0, 0.8f};
  for (int i = 0; i < around; ++i) {
    // Rows step by 30 degrees and odd rows get 15 more, giving 0, 45, 60, 105 and so on: gaps of
    // 45 and 15 in turn.
    const float angle = 360.0f * static_cast<float>(i) / around + (i % 2 ? 15.0f : 0.0f);
    const float a = angle * kDegToRad;
    for (float x : lanes) {
      // Angle 0 is the top of the drum and 90 faces up the course. The radius equals the roller's
      // height of 0.95, so a diamond's centre comes down to height 0 at the bottom of the turn.
      GameObject& d = Place(world, "Diamond", {x, std::cos(a) * 0.95f, std::sin(a) * 0.95f},
                            Vec3::One() * 0.42f, &roller);
      // The same angle that places the diamond also tilts it, which points its local up axis away
      // from the axle. Change both together.
      d.SetLocalRotation(Quat::AngleAxis(angle, {1, 0, 0}));
      Mesh(d, mesh::kDiamond, kDiamond, 0.95f);
    }
  }
  // Hands hold the drum's axle; the left one is the right one mirrored.
  for (float side : {-1.0f, 1.0f}) {
    // The side sign multiplies the x offset, the x scale and the tilt below. All three must flip
    // together for a true mirror image; the left hand gets an x scale of -0.75.
    GameObject& hand =
        Place(world, "Hand", {side * 1.45f, 1.0f, -0.1f}, {side * 0.75f, 0.75f, 0.75f}, &vehicle);
    hand.SetLocalRotation(Quat::AngleAxis(side * 20, {0, 0, 1}));
    Mesh(hand, mesh::kHand, Color::Hex(0xfff4e8), 0.3f);
  }
}

// A pair of gates: a choice of two numbers.
void BuildGatePair(World& world, float z, const std::string& left, const std::string& right) {
  struct Side {
    float x;
    // A reference, not a copy: it is valid because both strings outlive the loop.
    const std::string& text;
  };
  for (Side s : {Side{-1.45f, left}, Side{1.45f, right}}) {
    // Searching backwards from position 0 tests only the start of the string, here for a second,
    // three-byte form of minus. Text with either minus, or no text, gets the red tint; "+3" gets
    // the blue one.
    const bool good = !s.text.empty() && s.text[0] != '-' && s.text.rfind("\xe2\x88\x92", 0) != 0;
    const Color tint = good ? Color::Hex(0x3d9bff) : Color::Hex(0xff4d6d);
    GameObject& gate = Place(world, "Gate", {s.x, 0, z}, {2.7f, 2.6f, 1});
    Mesh(gate, mesh::kGate, Color::Hex(0xf4f6ff), 0.5f);
    // These are fractions of the gate's size: 0.82 of 2.7 makes the face about 2.2 wide.
    GameObject& face = Place(world, "Face", {0, 0.46f, 0}, {0.82f, 0.88f, 1}, &gate);
    auto& sprite = face.AddComponent<SpriteRenderer>();
    sprite.color = {tint.r, tint.g, tint.b, 0.55f};
    // The inverse scale undoes the gate's stretch, so the digits keep their proportions and font
    // size. It must change along with the gate's scale. The small negative z puts the number on
    // the camera's side of the face.
    GameObject& number = Place(world, "Number", {0, 0.5f, -0.02f}, {1 / 2.7f, 1 / 2.6f, 1}, &gate);
    Label(number, s.text, 1.1f);
  }
}

// Barrels of rising power after the finish, each with its number on the front.
void BuildBarrelLine(World& world, float z) {
  for (int i = 0; i < 6; ++i) {
    // The remainder picks one of three lanes and the integer division below picks the row. Barrel
    // 4 stands in the middle lane of the second row and shows 50.
    const float lane = (i % 3 - 1) * 1.7f;
    const float zz = z + static_cast<float>(i / 3) * 2.4f;
    GameObject& barrel = Place(world, "Barrel", {lane, 0.75f, zz}, Vec3::One() * 1.5f);
    Mesh(barrel, mesh::kBarrel, i % 2 ? Color::Hex(0xd9534f) : Color::Hex(0xc0763a), 0.25f);
    // Dividing by the barrel's 1.5 scale keeps the text at its stated size. The offset is still
    // scaled, so the number sits about 0.8 in front of the barrel's centre.
    GameObject& number = Place(world, "Power", {0, 0.05f, -0.53f}, Vec3::One() / 1.5f, &barrel);
    Label(number, std::to_string((i + 1) * 10), 0.55f);
  }
}

void BuildScreen(World& world) {
  GameObject& canvasObject = world.CreateObject("Canvas");
  canvasObject.AddComponent<Canvas>();
  // The anchor is a fraction of the parent's rect, with (0.5, 1) the middle of its top edge, and
  // the offset moves the element from there. Elements at the top therefore use negative y offsets.
  auto element = [&](const char* name, GameObject& parent, Vec2 anchor, Vec2 size,
                     Vec2 offset = {}) -> GameObject& {
    GameObject& o = world.CreateObject(name, &parent);
    UiRect& r = UiRect::Of(o);
    r.AnchorAt(anchor, size);
    r.SetAnchoredPosition(offset);
    return o;
  };
  auto image = [](GameObject& o, Color c, const char* sprite = "") -> UiImage& {
    auto& i = o.AddComponent<UiImage>();
    i.color = c;
    i.sprite = sprite;
    return i;
  };
  auto label = [](GameObject& o, std::string text, float size, Color c = Color::White()) -> UiLabel& {
    auto& l = o.AddComponent<UiLabel>();
    l.text = std::move(text);
    l.fontSize = size;
    l.color = c;
    return l;
  };

  // Top: the level and its progress, the coins at the top right.
  GameObject& level = element("Level", canvasObject, {0.5f, 1}, {420, 90}, {0, -130});
  label(level, "LEVEL 7", 72);
  GameObject& bar = element("Progress", canvasObject, {0.5f, 1}, {560, 34}, {0, -210});
  image(bar, Color{0, 0, 0, 0.35f});
  // Anchored to the bar's left edge and moved by half its 560 width, the fill covers the whole
  // bar; the fill amount then decides how much of it shows.
  GameObject& fill = element("Fill", bar, {0, 0.5f}, {560, 34}, {280, 0});
  auto& f = image(fill, Color::Hex(0x7cf29a));
  f.fillMethod = FillMethod::Horizontal;
  f.fillAmount = 0.62f;
  GameObject& coins = element("Coins", canvasObject, {1, 1}, {300, 96}, {-180, -70});
  image(coins, Color{0, 0, 0, 0.4f});
  GameObject& coin = element("Coin", coins, {0, 0.5f}, {70, 70}, {50, 0});
  image(coin, Color::Hex(0xffd23f), "circle");
  // The text spans 95 to 285 of the 300 wide panel, which clears the coin, whose right edge is at
  // 85.
  GameObject& amount = element("Amount", coins, {0.5f, 0.5f}, {190, 96}, {40, 0});
  label(amount, "1,250$", 54).alignment = TextAlign::Right;

  // A radial timer with its count.
  GameObject& timer = element("Timer", canvasObject, {0, 1}, {120, 120}, {110, -80});
  image(timer, Color{0, 0, 0, 0.35f}, "circle");
  GameObject& ring = element("Ring", timer, {0.5f, 0.5f}, {104, 104});
  auto& r = image(ring, Color::Hex(0xffd23f), "circle");
  r.fillMethod = FillMethod::Radial;
  r.fillAmount = 0.7f;
  GameObject& count = element("Count", timer, {0.5f, 0.5f}, {120, 120});
  // The literal is split because a hex escape takes every hex digit that follows, so a joined "3"
  // would become part of the escape.
  label(count,
        "\xc3\x97"
        "3",
        54, Color::Hex(0x2b2d42));

  // Bottom: the play button, and one that cannot be pressed yet.
  GameObject& play = element("Play", canvasObject, {0.5f, 0}, {560, 150}, {0, 300});
  image(play, Color::Hex(0x2ecc71));
  play.AddComponent<UiButton>();
  GameObject& playText = element("Text", play, {0.5f, 0.5f}, {560, 150});
  label(playText, "TAP TO PLAY", 70);
  GameObject& skip = element("NoThanks", canvasObject, {0.5f, 0}, {420, 110}, {0, 140});
  image(skip, Color::Hex(0x3d9bff));
  skip.AddComponent<UiButton>().interactable = false;
  GameObject& skipText = element("Text", skip, {0.5f, 0.5f}, {420, 110});
  label(skipText, "NO THANKS", 52);
}

}  // namespace

void BuildGfxShowcase(World& world, const GfxShowcaseOptions& options) {
  // The fixed seed repeats the same prints on every build, so pictures can be compared. Adding or
  // reordering draws changes the prints that follow.
  Random random(7);
  // The floor of 30 leaves room for the finish line and barrels, which are placed back from the
  // end. At 30 there are no gates.
  const float length = std::max(options.courseLength, 30.0f);
  const float vehicleZ = options.cameraAtEnd ? length - 14 : 0;

  GameObject& sky = world.CreateObject("Sky");
  auto& skyMaterial = sky.AddComponent<Sky>().material;
  skyMaterial.color = Color::Hex(0x3f8ee8);
  skyMaterial.SetFloat("_HorizonR", 0.86f);
  skyMaterial.SetFloat("_HorizonG", 0.93f);
  skyMaterial.SetFloat("_HorizonB", 1.0f);

  GameObject& camera = world.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.SetLocalPosition({0, 7.5f, vehicleZ - 7.5f});
  // Reads the position set just above, so it has to come after it. The vehicle's z cancels out,
  // which gives the same viewing angle at either end of the course.
  camera.SetLocalRotation(Quat::LookRotation(Vec3{0, 0, vehicleZ + 9} - camera.localPosition()));
  camera.AddComponent<Camera>().fieldOfView = 60;

  // Water on both sides, the road in segments (as a course is built), the start behind the drum.
  GameObject& water = Place(world, "Water", {0, -0.8f, length * 0.5f}, {120, 1, length + 120});
  auto& waterRenderer = Mesh(water, mesh::kQuad, Color::Hex(0x34c6d3), 0.8f);
  waterRenderer.material.texture = "stripes";
  waterRenderer.castShadows = false;
  water.AddComponent<Flow>();
  const float segment = 30;
  // A course of 60 gets segments starting at -20, 10 and 40, so the road runs to 70. The last
  // segment always reaches at least 10 past the course length.
  for (float z0 = -20; z0 < length + 10; z0 += segment) {
    GameObject& road = Place(world, "Road", {0, -0.5f, z0 + segment * 0.5f}, {6, 1, segment});
    road.SetTag("Ground");
    Mesh(road, mesh::kRoad, Color::Hex(0xe9e4f5), 0.1f).castShadows = false;
  }

  // Prints: rows of the drum's three lanes, spread over the road ahead (over all of it on a long
  // course), each a little turned, as diamonds leave them.
  const float printFrom = options.cameraAtEnd ? 0 : 2.5f,
              printTo = options.cameraAtEnd ? length - 16 : length - 12;
  for (int i = 0; i < options.prints; ++i) {
    // Taking the middle of each step keeps prints off both ends of the range: four prints land at
    // 0.125, 0.375, 0.625 and 0.875. With no prints the loop never runs, so there is no division
    // by zero.
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(options.prints);
    // Five lanes from -1.1 to 1.1. The jitter is under half the 0.55 spacing, so lanes never
    // cross.
    const float lane = static_cast<float>(i % 5 - 2) * 0.55f + random.Range(-0.12f, 0.12f);
    GameObject& print =
        Place(world, "Print", {lane, 0.02f, Lerp(printFrom, printTo, t)}, {0.42f, 0.5f, 0.42f});
    print.SetLocalRotation(Quat::AngleAxis(random.Range(0.0f, 45.0f), {0, 1, 0}));
    auto& r = Mesh(print, mesh::kPrint, Color::Hex(0x9fd8f5), 0.6f);
    r.castShadows = false;
    print.Settle();
  }

  BuildVehicle(world, vehicleZ);
  // The rows repeat in turn along the course. The split literal again keeps the digit out of the
  // hex escape.
  const char* numbers[][2] = {{"+3", "-2"},
                              {"\xc3\x97"
                               "2",
                               "+10"},
                              {"-5", "+4"}};
  int pair = 0;
  // A course of 60 gets pairs at 12 and 24, since 36 is no longer below the limit; the third row
  // of numbers needs a longer one.
  for (float z = 12; z < length - 24; z += 12, ++pair) {
    BuildGatePair(world, z, numbers[pair % 3][0], numbers[pair % 3][1]);
  }

  // A doubler's sparkle and a collectable swelling under fire, by the road.
  GameObject& sparkle = Place(world, "Sparkle", {1.6f, 0.3f, vehicleZ + 5}, Vec3::One());
  sparkle.AddComponent<ParticleEffect>().Set({.loop = true,
                                              .playOnEnable = true,
                                              .rate = 60,
                                              .lifetime = 1.2f,
                                              .speed = 2.5f,
                                              .spread = 35,
                                              .gravity = 3,
                                              .size = 0.22f,
                                              .color = Color::Hex(0xffe066)});
  GameObject& collectable = Place(world, "Collectable", {-1.8f, 0.7f, vehicleZ + 5.5f}, Vec3::One() * 1.1f);
  auto& swell = collectable.AddComponent<DeformableMesh>();
  swell.mesh = mesh::kSphere;
  swell.material.color = Color::Hex(0xff7eb6);
  swell.SetBlendWeight(0, 60);
  swell.SetBlendWeight(1, 30);
  GameObject& power = Place(world, "Power", {0, 0.1f, -0.75f}, Vec3::One() / 1.1f, &collectable);
  Label(power, "250", 0.45f);

  BuildBarrelLine(world, length - 5.5f);
  // Raised slightly above height 0, and placed ahead of the barrels, whose first row is 5.5
  // further on.
  GameObject& finish = Place(world, "Finish", {0, 0.005f, length - 11}, {6, 1, 0.8f});
  auto& line = Mesh(finish, mesh::kQuad, Color::White(), 0.1f);
  line.material.texture = "checker";
  line.castShadows = false;

  if (options.screenLayer) BuildScreen(world);
}

void RegisterGfxShowcase(World& world) {
  // The lambda supplies the default options, because a default argument is not part of the
  // function's type.
  world.RegisterScene(kGfxShowcaseScene, [](World& w) { BuildGfxShowcase(w); });
}

}  // namespace facet

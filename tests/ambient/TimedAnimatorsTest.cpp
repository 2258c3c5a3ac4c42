// The animators that run timed sequences: the pulse, the delayed opening and the sky cycle.
#include <gtest/gtest.h>

#include "ambient/DelayedOpen.h"
#include "ambient/ScaleAnimation.h"
#include "ambient/SkyboxManager.h"
#include "platform/Tween.h"
#include "platform/render/Sky.h"
#include "support/SceneFixture.h"
#include "support/ServicesTestSupport.h"

namespace facet::test {
namespace {

// These animators read their scene values at creation, so they are spawned from templates, as
// the scene gives them: the builder sets the values before the creation step runs.
class TimedAnimatorsTest : public SceneFixture {
 protected:
  GameObject& Pulsing(Vec3 scale, float amount) {
    return world.Spawn({"Pulse",
                        [=](GameObject& o) {
                          o.SetLocalScale(scale);
                          auto& pulse = o.AddComponent<ScaleAnimation>();
                          pulse.scaleUpTime = 0.5f;
                          pulse.scaleDownTime = 0.25f;
                          pulse.scaleUpAmount = amount;
                        }},
                       Vec3{});
  }
  GameObject& Opening(float delay) {
    return world.Spawn({"Button",
                        [=](GameObject& o) {
                          o.SetLocalScale({3, 3, 3});  // opens to one, not to its authored size
                          o.AddComponent<DelayedOpen>().delayAmount = delay;
                        }},
                       Vec3{});
  }
};

void ExpectScale(const GameObject& o, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(o.localScale().x, expected.x, tolerance);
  EXPECT_NEAR(o.localScale().y, expected.y, tolerance);
  EXPECT_NEAR(o.localScale().z, expected.z, tolerance);
}

TEST_F(TimedAnimatorsTest, ThePulseGrowsAndShrinksLinearlyAndRepeats) {
  GameObject& o = Pulsing({2, 1, 1}, 1.5f);
  EXPECT_EQ(o.GetComponent<ScaleAnimation>()->startScale, (Vec3{2, 1, 1}));
  // Each leg after the first starts in the frame the wait before it ends, so a sample may be a
  // frame ahead: a frame of the down leg is 1/15 of its way.
  const float oneFrame = 1.0f / 15;
  struct Sample {
    int frame;  // into the cycle of 45 frames: 30 up, 15 down
    float x;    // the scale's x; y and z follow as the same multiple
  };
  const Sample samples[] = {{6, 2.2f}, {30, 3}, {36, 2.6f}, {45, 2}};
  int now = 0;
  for (int cycle = 0; cycle < 3; ++cycle) {
    for (Sample s : samples) {
      SCOPED_TRACE(::testing::Message() << "cycle " << cycle << " frame " << s.frame);
      Step(cycle * 45 + s.frame - now);
      now = cycle * 45 + s.frame;
      ExpectScale(o, Vec3{s.x, s.x / 2, s.x / 2}, oneFrame);
    }
  }
}

TEST_F(TimedAnimatorsTest, APulseOfOneKeepsTheScaleButKeepsCycling) {
  GameObject& o = Pulsing({1, 2, 3}, 1);
  for (int i = 0; i < 8; ++i) {
    StepSeconds(0.3f);
    ExpectScale(o, {1, 2, 3});
    EXPECT_TRUE(world.tweens().IsTweening(o)) << "at step " << i;
  }
}

TEST_F(TimedAnimatorsTest, DelayedOpenHidesThenGrowsToOne) {
  for (float delay : {0.0f, 0.5f}) {
    SCOPED_TRACE(delay);
    GameObject& o = Opening(delay);
    ExpectScale(o, Vec3::Zero());
    if (delay > 0) {
      StepSeconds(delay - 0.05f);
      ExpectScale(o, Vec3::Zero());
      StepSeconds(0.05f);
    }
    StepSeconds(0.1f);  // a zero delay is growing from the first frame
    EXPECT_GT(o.localScale().x, 0.1f);
    EXPECT_LT(o.localScale().x, 0.99f);
    StepSeconds(0.1f);
    ExpectScale(o, Vec3::One());
  }
}

class SkyboxManagerTest : public SceneFixture {
 protected:
  Sky* sky = nullptr;
  SkyboxManager* manager = nullptr;
  const Color own = Color::Hex(0x102030);
  const Color looks[3] = {Color::Hex(0xff0000), Color::Hex(0x00ff00), Color::Hex(0x0000ff)};

  void SetUp() override {
    sky = &world.CreateObject("Sky").AddComponent<Sky>();
    sky->material.color = own;
    manager = &world.CreateObject("Skybox").AddComponent<SkyboxManager>();
    manager->delay = 2;
    for (Color c : looks) manager->materials.push_back(Material{.shader = "sky", .color = c});
  }
};

TEST_F(SkyboxManagerTest, KeepsTheScenesSkyForADelayThenCyclesFromTheSecondLook) {
  StepSeconds(1.9f);
  EXPECT_EQ(sky->material.color, own);
  for (int expected : {1, 2, 0, 1, 2}) {
    StepSeconds(0.2f);
    EXPECT_EQ(sky->material.color, looks[expected]) << "look " << expected;
    StepSeconds(1.8f);
    EXPECT_EQ(sky->material.color, looks[expected]) << "look " << expected << " holds";
  }
  EXPECT_EQ(manager->skyboxIndex, 5);
}

TEST_F(SkyboxManagerTest, FadesIntoEachLookAndLandsOnItExactly) {
  manager->blendSeconds = 1;
  manager->materials[1].SetFloat("_HorizonR", 0.8f);
  sky->material.SetFloat("_HorizonR", 0.2f);
  StepSeconds(2.5f);  // half way into the first fade
  const Material& m = sky->material;
  EXPECT_GT(m.color.r, 0.01f);  // from the scene's own look toward green
  EXPECT_GT(m.color.g, 0.2f);
  EXPECT_LT(m.color.g, 0.8f);
  EXPECT_GT(m.GetFloat("_HorizonR"), 0.3f);
  EXPECT_LT(m.GetFloat("_HorizonR"), 0.7f);
  StepSeconds(0.6f);
  EXPECT_EQ(m.color, looks[1]);
  EXPECT_EQ(m.GetFloat("_HorizonR"), 0.8f);
  StepSeconds(2);
  EXPECT_EQ(m.color, looks[2]);
}

TEST_F(SkyboxManagerTest, WithNoLooksOrNoSkyItWarnsOnceAndCarriesOn) {
  test::LogCapture log;
  manager->materials.clear();
  GameObject& lonely = world.CreateObject("NoSky");
  auto& other = lonely.AddComponent<SkyboxManager>();
  other.materials = {Material{.color = looks[0]}};
  other.delay = 0;  // every frame: the missing sky is asked for each time
  world.DestroyNow(sky->gameObject());
  StepSeconds(5);
  EXPECT_GT(other.skyboxIndex, 100);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);  // one for each manager, not one a frame
}

// Deactivating an animator's object stops its sequence for good: reactivating does not restart
// it, since the sequences start only once.
TEST_F(TimedAnimatorsTest, DeactivationStopsEveryTimedAnimatorForGood) {
  GameObject& pulse = Pulsing(Vec3::One(), 2);
  GameObject& opener = Opening(1);
  Sky& sky = world.CreateObject("Sky").AddComponent<Sky>();
  GameObject& skybox = world.CreateObject("Skybox");
  auto& cycle = skybox.AddComponent<SkyboxManager>();
  cycle.materials = {Material{.color = Color::Hex(0xff0000)}, Material{.color = Color::Hex(0x00ff00)}};
  cycle.delay = 1;
  const Color own = sky.material.color;

  StepSeconds(0.6f);  // the pulse is shrinking back, the opener still hidden, the sky its own
  for (GameObject* o : {&pulse, &opener, &skybox}) o->SetActive(false);
  Step();
  for (GameObject* o : {&pulse, &opener, &skybox}) o->SetActive(true);
  StepSeconds(0.25f);  // the leg under way still lands
  ExpectScale(pulse, Vec3::One());
  StepSeconds(3);
  ExpectScale(pulse, Vec3::One());
  ExpectScale(opener, Vec3::Zero());
  EXPECT_EQ(sky.material.color, own);
  EXPECT_EQ(world.sequences().Count(), 0u);
}

}  // namespace
}  // namespace facet::test

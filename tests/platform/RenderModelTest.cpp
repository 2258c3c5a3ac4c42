/*
 * Drives animation clips, particle effects and materials through a World, stepping it by hand and
 * reading the state afterwards. One frame is 1/60 s, so the frame counts turn into clip times and
 * particle ages that can be worked out on paper. The animation tests record fired events by name
 * in a list, which shows both order and number; the particle tests look at live and emitted
 * particles instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/render/AnimationPlayer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"

namespace facet {
namespace {

// An object with an animation player and a recorder of the events it fires.
struct AnimScene {
  // The members are initialised in this order and each uses the one before it: world, object,
  // player.
  World w;
  GameObject& arrow = w.CreateObject("arrow");
  AnimationPlayer& anim = arrow.AddComponent<AnimationPlayer>();
  std::vector<std::string> calls;

  AnimationEvent Event(float time, std::string name) {
    // The callback keeps a pointer to this scene, so the scene must stay where it is while its
    // clips can fire.
    return {time, [this, name] { calls.push_back(name); }};
  }
  // A looping one-second swing that marks the zones it passes, and poses the arrow.
  void AddSwing() {
    // The events are given out of time order, yet the tests expect them by time: XOne, XThree,
    // XFive. The pose turns the arrow 45 degrees at half a second.
    anim.AddClip({.name = "swing",
                  .length = 1,
                  .loop = true,
                  .events = {Event(0.75f, "XFive"), Event(0, "XOne"), Event(0.25f, "XThree")},
                  .pose = [](GameObject& o, float t) {
                    o.SetLocalEulerAngles({0, 0, t * 90});
                  }});
  }
};

using Calls = std::vector<std::string>;

TEST(AnimationPlayerTest, EventsFireOncePerPassInOrderAcrossLoops) {
  AnimScene s;
  s.AddSwing();
  s.anim.Play("swing");
  s.w.StepFrames(30);  // 0.5 s
  EXPECT_EQ(s.calls, (Calls{"XOne", "XThree"}));
  EXPECT_NEAR(s.anim.normalizedTime(), 0.5f, 1e-3f);
  EXPECT_NEAR(s.arrow.localEulerAngles().z, 45, 0.1f);

  s.w.StepFrames(60);  // to 1.5 s: the rest of the first pass and half the second
  EXPECT_EQ(s.calls, (Calls{"XOne", "XThree", "XFive", "XOne", "XThree"}));
  // passes counts finished passes: at 1.5 s the second is still running.
  EXPECT_EQ(s.anim.passes(), 1);
  EXPECT_TRUE(s.anim.isPlaying());
}

TEST(AnimationPlayerTest, OneFrameCanPassSeveralEventsAndLoops) {
  AnimScene s;
  s.anim.AddClip(
      {.name = "spin", .length = 0.1f, .loop = true, .events = {s.Event(0.02f, "a"), s.Event(0.07f, "b")}});
  s.anim.speed = 12;  // 0.2 s of clip per frame: two whole passes
  s.anim.Play("spin");
  s.w.Step();
  EXPECT_EQ(s.calls, (Calls{"a", "b", "a", "b"}));
  s.w.Step();
  EXPECT_EQ(s.calls.size(), 8u);
}

TEST(AnimationPlayerTest, AClipThatDoesNotLoopEndsOnItsLastEvent) {
  AnimScene s;
  // The end event lies exactly at the clip's length, so the last instant must count as reached.
  s.anim.AddClip({.name = "open", .length = 0.5f, .events = {s.Event(0.1f, "half"), s.Event(0.5f, "end")}});
  s.anim.Play("open");
  s.w.StepFrames(60);
  EXPECT_EQ(s.calls, (Calls{"half", "end"}));
  EXPECT_FALSE(s.anim.isPlaying());
  EXPECT_FLOAT_EQ(s.anim.normalizedTime(), 1);

  s.anim.Play("open", 0.5f);  // from the middle: the event before it stays silent
  s.w.StepFrames(60);
  EXPECT_EQ(s.calls, (Calls{"half", "end", "end"}));
}

TEST(AnimationPlayerTest, SpeedZeroFreezesTheClipWhereItIs) {
  AnimScene s;
  s.AddSwing();
  s.anim.Play("swing");
  s.w.StepFrames(20);  // 1/3 s: past XThree
  const float frozenAt = s.anim.time();
  const float angle = s.arrow.localEulerAngles().z;
  s.anim.speed = 0;
  s.w.StepFrames(120);
  EXPECT_EQ(s.anim.time(), frozenAt);
  EXPECT_EQ(s.arrow.localEulerAngles().z, angle);
  EXPECT_EQ(s.calls, (Calls{"XOne", "XThree"}));

  // Resumes from the same place, at the world's scaled time.
  s.anim.speed = 1;
  s.w.time().timeScale = 0.5f;
  // Sixty frames at scale 0.5 carry the clip from 1/3 s to about 0.83 s, past XFive at 0.75 s.
  s.w.StepFrames(60);  // 0.5 s of clip
  EXPECT_NEAR(s.anim.time(), frozenAt + 0.5f, 1e-3f);
  EXPECT_EQ(s.calls, (Calls{"XOne", "XThree", "XFive"}));
}

TEST(AnimationPlayerTest, AnEventThatRestartsThePlayerEndsTheFrameOfTheOldClip) {
  AnimScene s;
  s.anim.AddClip({.name = "idle", .length = 1, .loop = true});
  // At speed 60 one frame covers the whole second and would pass all three events. The second one
  // calls Play, so the walk through the old clip has to stop there and late stays out of the list.
  s.anim.AddClip(
      {.name = "swing",
       .length = 1,
       .events = {s.Event(0.1f, "first"), {0.2f, [&] { s.anim.Play("idle"); }}, s.Event(0.3f, "late")}});
  s.anim.speed = 60;  // the whole clip in one frame
  s.anim.Play("swing");
  s.w.Step();
  EXPECT_EQ(s.calls, Calls{"first"});
  EXPECT_EQ(s.anim.currentClip(), "idle");
  EXPECT_TRUE(s.anim.isPlaying());
}

TEST(AnimationPlayerTest, DefaultClipRestartsOnEachActivation) {
  AnimScene s;
  s.AddSwing();
  s.anim.defaultClip = "swing";  // set after AddComponent: the start step plays it
  s.w.StepFrames(30);
  EXPECT_EQ(s.anim.currentClip(), "swing");
  EXPECT_GT(s.anim.time(), 0.4f);

  s.arrow.SetActive(false);
  s.w.StepFrames(10);
  s.arrow.SetActive(true);
  // No step runs in between: the restart happens inside SetActive, and the time reached before is
  // dropped.
  EXPECT_EQ(s.anim.time(), 0);
}

TEST(ParticleEffectTest, PlayAndStop) {
  World w;
  GameObject& o = w.CreateObject("blast");
  auto& fx = o.AddComponent<ParticleEffect>();
  fx.burstCount = 5;
  fx.rate = 0;
  fx.lifetime = 0.5f;
  EXPECT_FALSE(fx.isPlaying());
  w.StepFrames(10);
  EXPECT_TRUE(fx.particles().empty());

  fx.Play();
  EXPECT_TRUE(fx.isPlaying());
  // Play puts the burst out at once, before any step.
  EXPECT_EQ(fx.particles().size(), 5u);
  w.StepFrames(6);
  EXPECT_NEAR(fx.time(), 0.1f, 1e-4f);
  fx.Play();  // already playing: goes on
  EXPECT_EQ(fx.emittedCount(), 5);

  fx.Stop();
  EXPECT_FALSE(fx.isPlaying());
  EXPECT_EQ(fx.particles().size(), 5u);  // they live out their lifetime
  // The particles are already 0.1 s old, so another 0.5 s takes them past their lifetime of 0.5 s.
  w.StepSeconds(0.5f);
  EXPECT_TRUE(fx.particles().empty());

  fx.Play();
  fx.Stop(/*clear=*/true);
  EXPECT_TRUE(fx.particles().empty());
}

TEST(ParticleEffectTest, ACycleThatDoesNotLoopEndsWhenItsLastParticleDies) {
  World w;
  GameObject& o = w.CreateObject("puff");
  auto& fx = o.AddComponent<ParticleEffect>();
  fx.duration = 0.5f;
  fx.rate = 20;
  fx.lifetime = 0.25f;
  fx.Play();
  // Emission ends at 0.5 s and a particle born near then lives to about 0.75 s, so some are left
  // at 0.6 s and none at 0.8 s.
  w.StepSeconds(0.6f);
  EXPECT_FALSE(fx.isEmitting());
  EXPECT_EQ(fx.emittedCount(), 10);  // rate x duration
  EXPECT_TRUE(fx.isPlaying());       // its last particles are still out
  w.StepSeconds(0.2f);
  EXPECT_FALSE(fx.isPlaying());

  fx.loop = true;
  fx.burstCount = 3;
  fx.Play();
  w.StepSeconds(1.2f);  // two whole cycles and a bit
  EXPECT_TRUE(fx.isPlaying());
  // In 1.2 s bursts come at 0, 0.5 and 1.0 s, which makes 3 x 3, and the rate adds 20 x 1.2 = 24.
  // The 10 from the first run are not included, so Play started the count anew.
  EXPECT_NEAR(fx.emittedCount(), 3 * 3 + 24, 1);
}

TEST(ParticleEffectTest, ParticlesLeaveAlongTheObjectsUpTheSameWayEveryRun) {
  // Each run builds its own world, so equal results come from the seed and not from shared state.
  // Positions are copied out because the world ends with the call.
  auto run = [](std::uint32_t seed, float spread) {
    World w;
    GameObject& o = w.CreateObject("fountain");
    o.SetPosition({1, 2, 3});
    o.SetLocalEulerAngles({0, 0, 90});  // up now points along -x
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.seed = seed;
    fx.spread = spread;
    fx.speed = 2;
    fx.rate = 0;
    fx.burstCount = 4;
    fx.Play();
    w.StepFrames(15);  // 0.25 s
    std::vector<Vec3> out;
    for (const Particle& p : fx.particles()) out.push_back(p.position);
    return out;
  };
  for (Vec3 p : run(7, 0)) {
    // With no spread the particles go straight along the object's up, here -x: 2 units per second
    // for 0.25 s moves them 0.5.
    EXPECT_NEAR(p.x, 1 - 0.5f, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, 3, 1e-4f);
  }
  EXPECT_EQ(run(7, 180), run(7, 180));
  EXPECT_NE(run(7, 180), run(8, 180));
}

TEST(ParticleEffectTest, PlayOnEnableRestartsAPooledCopy) {
  World w;
  Template blast{"MoneyBlast", [](GameObject& root) {
                   auto& fx = root.AddComponent<ParticleEffect>();
                   fx.playOnEnable = true;
                   fx.burstCount = 6;
                   fx.rate = 0;
                   // Ten seconds keeps the first burst alive, so 6 particles after the restart,
                   // not 12, show that it was cleared.
                   fx.lifetime = 10;
                 }};
  GameObject& copy = w.Spawn(blast, Vec3{});
  auto* fx = copy.GetComponent<ParticleEffect>();
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->particles().size(), 6u);
  copy.SetActive(false);
  copy.SetActive(true);
  EXPECT_EQ(fx->particles().size(), 6u);  // the old burst cleared, a new one out
  EXPECT_EQ(fx->time(), 0);
}

TEST(MaterialTest, EachCopyOfATemplateOwnsItsMaterial) {
  World w;
  const Material base{.color = Color::Hex(0xff0000)};
  Template gate{"Gate", [&](GameObject& root) { root.AddComponent<MeshRenderer>().material = base; }};
  auto* a = w.Spawn(gate, Vec3{}).GetComponent<MeshRenderer>();
  auto* b = w.Spawn(gate, Vec3{0, 0, 5}).GetComponent<MeshRenderer>();
  a->material.color = Color::Hex(0x00ff00);
  a->material.SetFloat("_OffsetY", 2);
  EXPECT_EQ(b->material.color, Color::Hex(0xff0000));
  // A property that was never set reads as 0, so the 2 set on the other copy did not reach this
  // one.
  EXPECT_EQ(b->material.GetFloat("_OffsetY"), 0);
}

}  // namespace
}  // namespace facet

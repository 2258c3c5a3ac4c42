#include "platform/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/render/MeshRenderer.h"

namespace facet {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  if (Length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
         << expected.y << ", " << expected.z << ")";
}

// Where the object's +z points: compares orientations without Euler ambiguity.
Vec3 Facing(Quat q) { return q * Vec3::Forward(); }

struct Bar : Component {
  float fill = 0;
  int count = 0;
};

class TweenTest : public ::testing::Test {
 protected:
  World world;
  TweenSystem& tweens = world.tweens();
  GameObject& obj = world.CreateObject("obj");

  void Update(int steps, float dt = kFrame) {
    for (int i = 0; i < steps; ++i) tweens.Update(dt);
  }
};

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEasesApply) {
  struct Case {
    bool setEase;
    Ease ease;
    float xAtHalf;
  };
  const Case cases[] = {{false, Ease::Linear, 7.5f}, {true, Ease::Linear, 5.0f}, {true, Ease::InQuad, 2.5f}};
  for (const Case& c : cases) {
    obj.SetPosition(Vec3::Zero());
    Tween t = tweens.Move(obj, {10, 0, 0}, 1.0f);
    if (c.setEase) t.SetEase(c.ease);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(obj.position().x, c.xAtHalf) << (c.setEase ? EaseName(c.ease) : "default");
    tweens.KillAll();
  }
}

TEST_F(TweenTest, CompletionRunsOnceOnTheExactEndValue) {
  // From these start values a plain blend a + (b - a) * 1 misses the end by a bit.
  obj.SetPosition({0.3f, -7.1f, 2.9f});
  const Vec3 target{1.1f, 2.3f, -3.7f};
  int updates = 0, completions = 0;
  Vec3 seenAtCompletion;
  tweens.Move(obj, target, 0.2f).SetEase(Ease::OutBack).OnUpdate([&] { ++updates; }).OnComplete([&] {
    ++completions;
    seenAtCompletion = obj.position();
  });
  Update(11);
  EXPECT_EQ(completions, 0);
  Update(1);  // twelve frames of 1/60 s make 0.2 s, though their float sum falls a hair short
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(updates, 12);  // the last step's update action runs before the completion action
  EXPECT_EQ(seenAtCompletion, target);
  EXPECT_EQ(obj.position(), target);
  Update(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, DelayedTweenStartsFromWhereTheOneBeforeLeftOff) {
  // Linear 0 -> 10 over 0.5 s, then (by delay) on to 20 over 0.5 s. Steps of 0.3 s overshoot
  // both the first tween and the delay; the overshoot is spent on the second tween.
  tweens.Move(obj, {10, 0, 0}, 0.5f).SetEase(Ease::Linear);
  Tween second = tweens.Move(obj, {20, 0, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
  tweens.Update(0.3f);
  EXPECT_FLOAT_EQ(obj.position().x, 6.0f);  // the waiting tween writes nothing
  tweens.Update(0.3f);
  EXPECT_FLOAT_EQ(obj.position().x, 12.0f);  // started at 10, then 0.1 s of 0.5
  tweens.Update(0.4f);
  EXPECT_EQ(obj.position().x, 20.0f);
  EXPECT_FALSE(second.IsAlive());
}

TEST_F(TweenTest, ZeroDurationEndsOnTheStepThatEndsTheDelay) {
  int completions = 0;
  tweens.Scale(obj, 2.0f, 0.0f).SetDelay(0.1f).OnComplete([&] { ++completions; });
  tweens.Update(0.05f);
  EXPECT_EQ(obj.localScale(), Vec3::One());
  tweens.Update(0.05f);
  EXPECT_EQ(obj.localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillByTargetStopsOnlyThatTargetsTweens) {
  GameObject& other = world.CreateObject("other");
  Bar& bar = obj.AddComponent<Bar>();
  int completions = 0;
  auto count = [&] { ++completions; };
  tweens.Move(obj, {5, 0, 0}, 1.0f).OnComplete(count);
  tweens.Scale(obj, 3.0f, 1.0f).OnComplete(count);
  tweens.Float(obj, 0, 1, 1.0f, [](float) {}).OnComplete(count);
  tweens.To(bar, bar.fill, 1.0f, 1.0f).OnComplete(count);  // keyed by the component, not the object
  Tween otherMove = tweens.Move(other, {0, 0, 5}, 1.0f).OnComplete(count);
  Update(6);
  const Vec3 stoppedAt = obj.position();

  EXPECT_EQ(tweens.Kill(obj), 3);
  EXPECT_FALSE(tweens.IsTweening(obj));
  EXPECT_TRUE(tweens.IsTweening(bar));
  EXPECT_TRUE(tweens.IsTweening(other));
  Update(120);
  EXPECT_EQ(obj.position(), stoppedAt);
  EXPECT_EQ(bar.fill, 1.0f);
  EXPECT_EQ(other.position(), (Vec3{0, 0, 5}));
  EXPECT_EQ(completions, 2);  // the bar's and the other object's
  EXPECT_FALSE(otherMove.IsAlive());

  // A single tween by its handle; dead and empty handles ignore every call.
  Tween single = tweens.Move(obj, {9, 9, 9}, 1.0f);
  Tween alsoOnObj = tweens.Scale(obj, 1.0f, 1.0f);
  single.Kill();
  EXPECT_FALSE(single.IsAlive());
  EXPECT_TRUE(alsoOnObj.IsAlive());
  single.SetDelay(1).SetEase(Ease::InBack).OnComplete(count).Kill();
  Tween{}.SetLoops(3).Kill();
  EXPECT_FALSE(Tween{}.IsAlive());
}

TEST_F(TweenTest, TweensKeepRunningOnInactiveObjects) {
  GameObject& child = world.CreateObject("child", &obj);
  obj.SetActive(false);
  tweens.LocalMove(child, {0, 4, 0}, 0.5f);
  tweens.Scale(obj, 0.0f, 0.5f);
  Update(30);
  EXPECT_EQ(child.localPosition(), (Vec3{0, 4, 0}));
  EXPECT_EQ(obj.localScale(), Vec3::Zero());
}

TEST_F(TweenTest, DestroyedOwnerDropsItsTweensSilently) {
  GameObject& doomed = world.CreateObject("doomed");
  Bar& bar = doomed.AddComponent<Bar>();
  auto& renderer = doomed.AddComponent<MeshRenderer>();
  int calls = 0;
  // Every one of these would touch freed memory if it ran on: ASan reports it.
  tweens.Move(doomed, {1, 1, 1}, 1.0f).OnComplete([&] { ++calls; });
  tweens.To(bar, bar.fill, 1.0f, 1.0f);
  tweens.To(renderer, renderer.material.color, Color::Black(), 1.0f);
  tweens.Float(&bar, 0, 1, 1.0f, [&bar](float v) { bar.fill = v; });
  Tween waiting = tweens.Scale(doomed, 2.0f, 0.1f).SetDelay(0.5f).OnComplete([&] { ++calls; });
  tweens.Move(obj, {1, 0, 0}, 1.0f);  // a survivor
  Update(3);

  world.DestroyNow(doomed);
  EXPECT_FALSE(waiting.IsAlive());
  EXPECT_FALSE(tweens.IsTweening(&bar));
  Update(120);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tweens.Count(), 0u);
  EXPECT_EQ(obj.position(), (Vec3{1, 0, 0}));

  // The deferred destroy of a frame drops them the same way.
  GameObject& later = world.CreateObject("later");
  tweens.Scale(later, 5.0f, 1.0f).OnComplete([&] { ++calls; });
  world.Destroy(later);
  world.StepFrames(70);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenTest, RotationsTakeTheShortWayOrTheWholeWayAsAsked) {
  struct Case {
    const char* name;
    float fromYaw, toYaw;
    RotateMode mode;
    float yawAtQuarter, yawAtHalf;
  };
  const Case cases[] = {
      {"short way up through 360", 350, 10, RotateMode::Fast, 355, 0},
      {"short way down through 0", 10, 350, RotateMode::Fast, 5, 0},
      {"short way the long side", 0, 270, RotateMode::Fast, 337.5f, 315},
      {"as given, the long way", 350, 10, RotateMode::FastBeyond360, 265, 180},
      {"as given, a full turn", 0, 360, RotateMode::FastBeyond360, 90, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    obj.SetLocalRotation(Quat::Euler(0, c.fromYaw, 0));
    tweens.LocalRotate(obj, {0, c.toYaw, 0}, 1.0f, c.mode).SetEase(Ease::Linear);
    tweens.Update(0.25f);
    EXPECT_TRUE(Near(Facing(obj.localRotation()), Facing(Quat::Euler(0, c.yawAtQuarter, 0))));
    tweens.Update(0.25f);
    EXPECT_TRUE(Near(Facing(obj.localRotation()), Facing(Quat::Euler(0, c.yawAtHalf, 0))));
    tweens.Update(0.5f);
    // Lands on the target; the object normalises what it is given, so allow the last bit.
    EXPECT_GT(std::fabs(Dot(obj.localRotation(), Quat::Euler(0, c.toYaw, 0))), 1.0f - 1e-6f);
  }
}

TEST_F(TweenTest, ShortWayOnSeveralAxesNeverTurnsFartherThanTheGap) {
  const Quat from = Quat::Euler(20, 350, 5);
  const Vec3 to{340, 15, 355};
  obj.SetLocalRotation(from);
  const float gap = Angle(from, Quat::Euler(to));
  ASSERT_LT(gap, 60.0f);
  tweens.LocalRotate(obj, to, 1.0f).SetEase(Ease::Linear);
  float previous = 0;
  for (int i = 0; i < 60; ++i) {
    tweens.Update(kFrame);
    float turned = Angle(from, obj.localRotation());
    EXPECT_GE(turned, previous - 0.1f);  // steadily away from the start...
    EXPECT_LE(turned, gap + 0.1f);       // ...never past the target
    previous = turned;
  }
  EXPECT_LT(Angle(obj.localRotation(), Quat::Euler(to)), 0.1f);
}

TEST_F(TweenTest, WorldRotationAndRotateByUnderARotatedParent) {
  GameObject& child = world.CreateObject("child", &obj);
  obj.SetLocalRotation(Quat::Euler(0, 45, 0));
  tweens.Rotate(child, {0, 90, 0}, 0.5f);
  Update(30);
  EXPECT_TRUE(Near(Facing(child.rotation()), Facing(Quat::Euler(0, 90, 0))));
  EXPECT_TRUE(Near(Facing(child.localRotation()), Facing(Quat::Euler(0, 45, 0))));

  // A spin by a whole turn about the child's own y, with Euler angles that cannot express it.
  tweens.LocalRotateBy(child, {0, 360, 0}, 1.0f).SetEase(Ease::Linear);
  tweens.Update(0.25f);
  EXPECT_TRUE(Near(Facing(child.rotation()), Facing(Quat::Euler(0, 180, 0))));
  tweens.Update(0.75f);
  EXPECT_LT(Angle(child.rotation(), Quat::Euler(0, 90, 0)), 0.1f);
}

TEST_F(TweenTest, JumpArcsToItsHeightAndLandsOnTheEnd) {
  struct Case {
    int jumps;
    Ease ease;
    float t;
    Vec3 expected;
  };
  const Vec3 end{4, 1, -2};
  const Case cases[] = {
      {1, Ease::Linear, 0.5f, {2, 0.5f + 3, -1}},  // the peak of the single arc, above the halfway line
      {1, Ease::Linear, 0.25f, {1, 0.25f + 3 * 0.75f, -0.5f}},  // rising out-quad
      {1, Ease::Linear, 0.75f, {3, 0.75f + 3 * 0.75f, -1.5f}},  // falling in-quad
      {2, Ease::Linear, 0.25f, {1, 0.25f + 3, -0.5f}},          // first of two peaks
      {2, Ease::Linear, 0.5f, {2, 0.5f, -1}},                   // down between the arcs
      {1, Ease::OutQuad, 0.5f, {3, 0.75f + 3, -1.5f}},          // the ease drives the path, not the arc
  };
  for (const Case& c : cases) {
    obj.SetPosition(Vec3::Zero());
    tweens.Jump(obj, end, 3.0f, c.jumps, 1.0f).SetEase(c.ease);
    tweens.Update(c.t);
    EXPECT_TRUE(Near(obj.position(), c.expected)) << c.jumps << " jumps at " << c.t;
    tweens.Update(1.0f - c.t);
    EXPECT_EQ(obj.position(), end);
  }
}

TEST_F(TweenTest, AxisTweensLeaveTheOtherCoordinatesFree) {
  // A knock-back: up and back at once, with different lengths, while steering moves x.
  obj.SetPosition({0, 0, 10});
  tweens.Move(obj, Axis::Y, 1.0f, 0.3f).SetEase(Ease::Linear);
  tweens.Move(obj, Axis::Z, 7.0f, 0.45f).SetEase(Ease::Linear);
  Update(9);
  obj.SetPosition({2, obj.position().y, obj.position().z});
  Update(9);
  EXPECT_TRUE(Near(obj.position(), {2, 1, 8}));
  Update(9);
  EXPECT_EQ(obj.position(), (Vec3{2, 1, 7}));

  tweens.Scale(obj, Axis::X, 0.0f, 0.2f);
  Update(12);
  EXPECT_EQ(obj.localScale(), (Vec3{0, 1, 1}));
}

TEST_F(TweenTest, LoopsYoyoBackToTheStartAndRestartFromIt) {
  int completions = 0;
  obj.SetLocalScale(Vec3::One());
  tweens.Scale(obj, 1.1f, 0.2f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
    ++completions;
  });
  tweens.Update(0.1f);
  EXPECT_NEAR(obj.localScale().x, 1.05f, 1e-5f);
  tweens.Update(0.2f);  // 0.1 s into the way back
  EXPECT_NEAR(obj.localScale().x, 1.05f, 1e-5f);
  tweens.Update(0.1f);
  EXPECT_EQ(obj.localScale(), Vec3::One());
  EXPECT_EQ(completions, 1);

  Bar& bar = obj.AddComponent<Bar>();
  tweens.To(bar, bar.fill, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
  tweens.Update(1.5f);
  EXPECT_FLOAT_EQ(bar.fill, 5.0f);
  tweens.Update(1.5f);
  EXPECT_EQ(bar.fill, 10.0f);
  EXPECT_EQ(completions, 2);

  // For ever: a pulse that never completes and stays within its range.
  Tween pulse =
      tweens.Scale(obj, 2.0f, 0.25f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
  for (int i = 0; i < 600; ++i) {
    tweens.Update(kFrame);
    ASSERT_GE(obj.localScale().x, 1.0f);
    ASSERT_LE(obj.localScale().x, 2.0f);
  }
  tweens.Update(0.125f);
  EXPECT_TRUE(pulse.IsAlive());
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStartValueWhenItStarts) {
  obj.SetPosition({1, 2, 3});
  tweens.Move(obj, {1, 0, 0}, 0.5f).SetRelative().SetDelay(0.5f);
  tweens.Update(0.25f);
  obj.SetPosition({5, 2, 3});  // moved during the delay: the offset counts from here
  Update(60);
  EXPECT_EQ(obj.position(), (Vec3{6, 2, 3}));

  obj.SetLocalRotation(Quat::Euler(0, 300, 0));
  tweens.LocalRotate(obj, {0, 120, 0}, 1.0f, RotateMode::FastBeyond360).SetRelative().SetEase(Ease::Linear);
  tweens.Update(0.5f);
  EXPECT_TRUE(Near(Facing(obj.localRotation()), Facing(Quat::Euler(0, 0, 0))));
  tweens.Update(0.5f);
  EXPECT_TRUE(Near(Facing(obj.localRotation()), Facing(Quat::Euler(0, 60, 0))));
}

TEST_F(TweenTest, ValueTweensWriteFieldsAndSetters) {
  Bar& bar = obj.AddComponent<Bar>();
  auto& renderer = obj.AddComponent<MeshRenderer>();
  renderer.material.color = Color::White();
  std::vector<int> coins;
  Vec3 offset;
  tweens.Int(&bar, 0, 10, 1.0f, [&](int v) { coins.push_back(v); }).SetEase(Ease::Linear);
  tweens.To(bar, bar.count, -3, 1.0f).SetEase(Ease::Linear);
  tweens.To(renderer, renderer.material.color, Color::Clear(), 1.0f).SetEase(Ease::Linear);
  tweens.Vector(this, {0, 0, 0}, {2, 4, 6}, 1.0f, [&](Vec3 v) { offset = v; }).SetEase(Ease::Linear);
  tweens.Update(0.25f);
  EXPECT_EQ(coins.back(), 3);  // 2.5 rounds away from zero
  EXPECT_EQ(bar.count, -1);    // -0.75 rounds to -1
  EXPECT_FLOAT_EQ(renderer.material.color.g, 0.75f);
  EXPECT_TRUE(Near(offset, {0.5f, 1, 1.5f}));
  tweens.Update(0.75f);
  EXPECT_EQ(coins.back(), 10);
  EXPECT_EQ(bar.count, -3);
  EXPECT_EQ(renderer.material.color, Color::Clear());
  EXPECT_EQ(offset, (Vec3{2, 4, 6}));
  EXPECT_EQ(tweens.Kill(renderer), 0);  // all done
}

TEST_F(TweenTest, ActionsMayStartAndKillTweensMidPass) {
  GameObject& victimBefore = world.CreateObject("before");
  GameObject& victimAfter = world.CreateObject("after");
  int victimCompletions = 0;
  std::vector<float> followUp;
  tweens.Move(victimBefore, {1, 0, 0}, 1.0f).OnComplete([&] { ++victimCompletions; });
  tweens.Scale(obj, 2.0f, 0.1f).OnComplete([&] {
    tweens.Kill(victimBefore);
    tweens.Kill(victimAfter);
    // Grows the storage while this very action runs.
    tweens.Float(&followUp, 0, 1, 1.0f, [&](float v) { followUp.push_back(v); }).SetEase(Ease::Linear);
    tweens.Scale(obj, 1.0f, 0.1f).SetEase(Ease::Linear);  // and back, from where this one ended
    for (int i = 0; i < 200; ++i) tweens.Move(world.CreateObject("filler"), {0, 1, 0}, 0.5f);
  });
  tweens.Move(victimAfter, {1, 0, 0}, 1.0f).OnComplete([&] { ++victimCompletions; });
  GameObject& quitter = world.CreateObject("quitter");
  // Both end in this pass, and both kill themselves on their last step: no completion.
  Tween selfKilling = tweens.Move(quitter, {0, 0, 1}, 0.1f);
  selfKilling.OnUpdate([&] { selfKilling.Kill(); }).OnComplete([&] { ++victimCompletions; });
  tweens.Float(&quitter, 0, 1, 0.1f, [&](float) { tweens.Kill(quitter); }).OnComplete([&] {
    ++victimCompletions;
  });
  // Free slots after the completing tween: the action's new tweens land there, inside the pass.
  for (int i = 0; i < 5; ++i) tweens.Float(&followUp, 0, 1, 1.0f, [](float) {});
  tweens.Kill(&followUp);

  tweens.Update(0.1f);
  EXPECT_EQ(obj.localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(victimAfter.position(), Vec3::Zero());  // killed before its turn in the pass
  EXPECT_TRUE(followUp.empty());                    // started mid-pass: first step next pass
  EXPECT_FALSE(selfKilling.IsAlive());
  EXPECT_NE(quitter.position(), Vec3::Zero());  // it wrote its step, then killed itself
  EXPECT_EQ(tweens.Count(), 202u);
  tweens.Update(0.05f);
  ASSERT_EQ(followUp.size(), 1u);
  EXPECT_FLOAT_EQ(followUp[0], 0.05f);
  EXPECT_NEAR(obj.localScale().x, 1.5f, 1e-5f);
  Update(60);
  EXPECT_EQ(victimCompletions, 0);
  EXPECT_EQ(obj.localScale(), Vec3::One());
}

TEST_F(TweenTest, WorldStepAdvancesTweensByScaledFrameTime) {
  world.time().timeScale = 0.5f;
  tweens.Move(obj, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  world.StepFrames(60);
  EXPECT_NEAR(obj.position().x, 5.0f, 1e-3f);
  world.StepFrames(60);
  EXPECT_EQ(obj.position().x, 10.0f);
}

}  // namespace
}  // namespace facet

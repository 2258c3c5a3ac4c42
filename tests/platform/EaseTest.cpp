/*
 * Checks the easing curves through Evaluate, and their names through EaseName and EaseFromName.
 * Rules shared by the curves run over the whole enum or over in, out and in-out families, while a
 * table of computed values pins down single formulas. The name test also listens to the log, since
 * an unknown name is reported only by a warning beside its fallback value.
 */
#include "platform/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace facet {
namespace {

// Relies on the enum's values running from 0 to kEaseCount - 1 without gaps.
std::vector<Ease> AllEases() {
  std::vector<Ease> all;
  for (int i = 0; i < kEaseCount; ++i) all.push_back(static_cast<Ease>(i));
  return all;
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (Ease e : AllEases()) {
    SCOPED_TRACE(std::string(EaseName(e)));
    // Exact equality is deliberate here: a formula such as 2^(10t - 10) gives about 0.001 at t =
    // 0, so the ends cannot be left to it.
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    // Outside [0, 1] the curve holds its end points.
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
    // Just inside the ends it is close to them: no curve jumps at the edges.
    EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f);
    EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
  }
}

TEST(EaseTest, KnownValuesInsideTheCurve) {
  struct Case {
    Ease ease;
    float t;
    float value;
  };
  // The values follow from the usual formulas. InExpo at 0.5 is 2^(5 - 10) = 0.03125, and
  // InOutExpo at 0.25 is half of that, 0.015625. OutBounce at 0.5 is in its second arc: 7.5625 *
  // (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625.
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // the first bounce touches the ground
      {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f) << EaseName(c.ease) << " at " << c.t;
  }
}

TEST(EaseTest, OutMirrorsInAndInOutJoinsHalves) {
  // Out(t) = 1 - In(1 - t) for every family; InOut(t) = In(2t) / 2 below half for all but the
  // Back and Elastic families, which use their own in-out constants; every InOut passes 0.5.
  struct Family {
    Ease in, out, inOut;
    bool halvesOfIn;
  };
  const Family families[] = {
      {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(std::string(EaseName(f.in)));
    EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f);
    for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
      EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 2e-5f) << "t " << t;
      // In-out curves are point-symmetric about the middle.
      EXPECT_NEAR(Evaluate(f.inOut, t), 1.0f - Evaluate(f.inOut, 1.0f - t), 2e-5f) << "t " << t;
      // Past the middle, 2t leaves [0, 1] and the in curve would just hold at 1, so the upper half
      // is covered by the symmetry check instead.
      if (f.halvesOfIn && t < 0.5f) {
        EXPECT_NEAR(Evaluate(f.inOut, t), Evaluate(f.in, 2.0f * t) * 0.5f, 2e-5f) << "t " << t;
      }
    }
  }
}

TEST(EaseTest, BackAndElasticOvershoot) {
  float maxOutBack = 0, minInBack = 0, maxOutElastic = 0;
  // The extremes are found by sampling 999 inner points, which is why the checks below allow a
  // tolerance or use a loose bound.
  for (int i = 1; i < 1000; ++i) {
    float t = static_cast<float>(i) / 1000.0f;
    maxOutBack = std::max(maxOutBack, Evaluate(Ease::OutBack, t));
    minInBack = std::min(minInBack, Evaluate(Ease::InBack, t));
    maxOutElastic = std::max(maxOutElastic, Evaluate(Ease::OutElastic, t));
  }
  EXPECT_NEAR(maxOutBack, 1.1f, 0.005f);  // the classic 10% overshoot
  EXPECT_NEAR(minInBack, -0.1f, 0.005f);
  EXPECT_GT(maxOutElastic, 1.3f);
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesFallBackWithAWarning) {
  std::vector<std::string> warnings;
  auto previous = log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Warning) warnings.emplace_back(line);
  });
  for (Ease e : AllEases()) EXPECT_EQ(EaseFromName(EaseName(e)), e) << EaseName(e);
  EXPECT_EQ(EaseFromName("outback"), Ease::OutBack);
  EXPECT_EQ(EaseFromName("INOUTSINE"), Ease::InOutSine);
  // Checked before the bad names, so the count of three below belongs to those alone.
  EXPECT_TRUE(warnings.empty());

  EXPECT_EQ(EaseFromName("OutWobble"), Ease::OutQuad);
  EXPECT_EQ(EaseFromName(""), Ease::OutQuad);
  // A known name with extra letters must not match. The result equals the fallback either way, so
  // only the third warning shows that the name was refused.
  EXPECT_EQ(EaseFromName("OutQuadX"), Ease::OutQuad);
  EXPECT_EQ(warnings.size(), 3u);
  // The sink holds a reference to the local warnings vector, so it must be replaced before this
  // test returns.
  log::SetSink(previous);
}

}  // namespace
}  // namespace facet

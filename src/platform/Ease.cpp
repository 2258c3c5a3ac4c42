/*
 * Turns a curve name into an enumerator and back, and computes a curve's value at a given time.
 * Names are found by their position in one table, which must therefore keep the enumerators'
 * order. Evaluate settles the end points first, then picks a formula that may assume t lies
 * strictly between 0 and 1; the power and bounce families share the helpers below.
 */
#include "platform/Ease.h"

#include <array>
#include <cmath>

#include "platform/Log.h"
#include "platform/Math.h"

namespace facet {
namespace {

// clang-format off
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine",    "OutSine",    "InOutSine",
    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",
    "InCirc",    "OutCirc",    "InOutCirc",
    "InBack",    "OutBack",    "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};
// clang-format on

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds only ASCII letters, so the match does not depend on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

float Pow(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// Power curves: in = t^n, out = 1 - (1 - t)^n, in-out joins the two halves.
float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
float InOutPow(float t, int n) {
  // The factor 2^(n-1) makes the halves meet at 0.5. For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125,
  // and t = 0.75 gives 1 - 0.25 * 0.5 = 0.875.
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) * 0.5f;
}

// Four parabolas of the same steepness, each shifted to its own low point: 0, 0.75, 0.9375 and
// 0.984375. They meet at 1, where the bounce touches the end value: at t = 2 / 2.75 the second
// piece gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 0.25 + 0.75. Changing one constant alone breaks a
// joint.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

constexpr float kBack = 1.70158f;  // overshoot of the Back curves, about 10%
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.0f * kPi / 3.0f;  // one oscillation per 0.3 of the time
// The in-out curve runs its angle at 20t, so one oscillation takes 4.5 / 20 = 0.225 of the time.
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

}  // namespace

Ease EaseFromName(std::string_view name) {
  for (int i = 0; i < kEaseCount; ++i) {
    if (SameIgnoringCase(name, kNames[static_cast<std::size_t>(i)])) return static_cast<Ease>(i);
  }
  log::Warn("unknown ease \"{}\"; using {}", name, EaseName(kDefaultEase));
  return kDefaultEase;
}

std::string_view EaseName(Ease ease) {
  auto i = static_cast<std::size_t>(ease);
  // A value outside the enumerators gives "?" instead of reading past the table.
  return i < kNames.size() ? kNames[i] : std::string_view("?");
}

// The first test is negated so that a NaN t also gives 0.
float Evaluate(Ease ease, float t) {
  // The end points are exact for every curve: a tween that ends lands on its end value.
  if (!(t > 0.0f)) return 0.0f;
  // Without these exits OutExpo would end at 1 - 2^-10, about 0.999, and InCirc would take the
  // root of a negative number beyond 1.
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc: {
      float u = 2.0f * t;
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - u * u)) * 0.5f
                      : (std::sqrt(1.0f - (u - 2.0f) * (u - 2.0f)) + 1.0f) * 0.5f;
    }
    case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      float u = 2.0f * t;
      // Both halves reach 0.5 at the middle: u = 1 here leaves 1 * 0.5, and u = -1 below leaves
      // (-1 + 2) * 0.5.
      if (t < 0.5f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
      u -= 2.0f;
      return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
    }
    case Ease::InElastic: return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic: return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic: {
      // The 11.125 offset puts the sine at -1 when t = 0.5, so both branches give 0.5 there.
      float s = std::sin((20.0f * t - 11.125f) * kElasticInOut);
      return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * s) * 0.5f
                      : std::exp2(-20.0f * t + 10.0f) * s * 0.5f + 1.0f;
    }
    // The in curve is the out curve turned end for end, in both time and value.
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
  }
  // Reached only by a value that is no enumerator; it gets the same curve as kDefaultEase.
  return OutPow(t, 2);
}

}  // namespace facet

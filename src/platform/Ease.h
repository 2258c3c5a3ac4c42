// Easing curves: how a tween's progress (0..1 of its time) maps to its blend of start and end.
//
// The standard curves by name. Every curve maps 0 to 0 and 1 to 1 exactly; the Back and Elastic
// curves overshoot in between.
#pragma once

#include <cstdint>
#include <string_view>

namespace facet {

// clang-format off
enum class Ease : std::uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
// clang-format on

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The curve of a tween that names none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve spelled as its enumerator ("OutBack"), ignoring case. An unknown name logs a warning
// and gives the default curve.
Ease EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

// The curve's value at t; t is clamped to [0, 1].
float Evaluate(Ease ease, float t);

}  // namespace facet

// Where text sits in its box, shared by world labels and screen labels.
#pragma once

#include <cstdint>

#include "platform/Math.h"

namespace facet {

enum class TextAlign : std::uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};

// The point of the box the text hugs, in 0..1 of the box: x 0 left, 1 right; y 0 bottom, 1 top.
constexpr Vec2 AlignmentPoint(TextAlign align) {
  auto i = static_cast<int>(align);
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

}  // namespace facet

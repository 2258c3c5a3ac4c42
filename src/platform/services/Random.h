// The game's one random source: the same seed gives the same numbers on every platform and
// compiler, so a seeded headless run replays exactly.
//
// The generator is xoshiro128** (32-bit output, period 2^128 - 1), seeded through splitmix64.
// No std:: distribution is used: their results differ between standard libraries.
#pragma once

#include <cstdint>

#include "platform/Math.h"

namespace facet {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { Seed(seed); }

  // A generator at a raw xoshiro128** state (not all zero), to check against reference output.
  static Random FromState(std::uint32_t s0, std::uint32_t s1, std::uint32_t s2, std::uint32_t s3);

  void Seed(std::uint64_t seed);

  // The next raw 32 bits.
  std::uint32_t NextUInt32();

  // An integer in [a, b), every value equally likely; a >= b gives a.
  int Range(int a, int b);
  // A float between a and b, both ends included; works with a > b too.
  float Range(float a, float b);
  // A float in [0, 1) on a grid of 2^-24.
  float Value();
  // A point uniformly distributed in the ball of radius 1.
  Vec3 InsideUnitSphere();

 private:
  std::uint32_t s_[4] = {};
};

}  // namespace facet

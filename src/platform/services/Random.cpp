#include "platform/services/Random.h"

#include <algorithm>

namespace facet {

namespace {

constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

Random Random::FromState(std::uint32_t s0, std::uint32_t s1, std::uint32_t s2, std::uint32_t s3) {
  Random random;
  random.s_[0] = s0;
  random.s_[1] = s1;
  random.s_[2] = s2;
  random.s_[3] = s3;
  return random;
}

void Random::Seed(std::uint64_t seed) {
  // splitmix64 spreads any seed, 0 included, over the whole state. Its output step is a
  // bijection of its counter, so two draws from different counters are never both zero and the
  // forbidden all-zero xoshiro state cannot come out.
  std::uint64_t a = SplitMix64(seed);
  std::uint64_t b = SplitMix64(seed);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::NextUInt32() {
  const std::uint32_t result = RotateLeft(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = RotateLeft(s_[3], 11);
  return result;
}

int Random::Range(int a, int b) {
  if (a >= b) return a;
  // Lemire's multiply-and-reject: unbiased, and the same integer steps everywhere.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  std::uint64_t m = static_cast<std::uint64_t>(NextUInt32()) * span;
  if (static_cast<std::uint32_t>(m) < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (static_cast<std::uint32_t>(m) < threshold) m = static_cast<std::uint64_t>(NextUInt32()) * span;
  }
  return static_cast<int>(a + static_cast<std::int64_t>(m >> 32));
}

float Random::Range(float a, float b) {
  // t on a grid of 2^-24 from 0 to 1, both included.
  float t = static_cast<float>(NextUInt32() >> 8) / static_cast<float>((1u << 24) - 1);
  // a + (b - a) * t can round past an end; keep it between them.
  return std::clamp(a + (b - a) * t, std::min(a, b), std::max(a, b));
}

float Random::Value() {
  return static_cast<float>(NextUInt32() >> 8) * (1.0f / static_cast<float>(1u << 24));
}

Vec3 Random::InsideUnitSphere() {
  // Rejection from the cube: uniform in the ball, and about 1.9 tries on average.
  while (true) {
    Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (Dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace facet

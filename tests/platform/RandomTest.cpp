#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace facet {
namespace {

TEST(RandomTest, GeneratorMatchesXoshiro128StarStarReference) {
  // Published reference output of xoshiro128** for this start state.
  Random random = Random::FromState(0x964D4A0Cu, 0xD40AB895u, 0xAD7FDECBu, 0x3006F0F0u);
  EXPECT_EQ(random.NextUInt32(), 0xF1391922u);
  EXPECT_EQ(random.NextUInt32(), 0x6FE53806u);
  EXPECT_EQ(random.NextUInt32(), 0xA5BE2840u);
  EXPECT_EQ(random.NextUInt32(), 0xF510EE70u);
}

TEST(RandomTest, SameSeedSameSequenceWithPinnedFirstValues) {
  // Pinned so a change of seeding or of any mapping shows up as a changed replay.
  Random random(42);
  EXPECT_EQ(random.NextUInt32(), 1776835114u);
  EXPECT_EQ(random.Range(0, 100), 96);
  EXPECT_EQ(random.Value(), 0.00398397446f);
  EXPECT_EQ(random.Range(-1.0f, 1.0f), 0.0790747404f);

  Random a(7), b(7), c(8);
  std::vector<std::uint32_t> first, second, other;
  for (int i = 0; i < 100; ++i) {
    first.push_back(a.NextUInt32());
    second.push_back(b.NextUInt32());
    other.push_back(c.NextUInt32());
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);

  a.Seed(7);  // reseeding starts the sequence over
  EXPECT_EQ(a.NextUInt32(), first[0]);
}

TEST(RandomTest, IntegerRangeIsHalfOpenAndEven) {
  Random random(1);
  int counts[7] = {};
  const int draws = 70000;
  for (int i = 0; i < draws; ++i) {
    int v = random.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    ++counts[v + 3];
  }
  for (int count : counts) EXPECT_NEAR(count, draws / 7, draws / 7 / 10);  // within 10%

  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(9, 2), 9);
  EXPECT_EQ(random.Range(3, 4), 3);
  for (int i = 0; i < 1000; ++i) {  // the widest span must not overflow
    int v = random.Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, FloatRangesStayInBounds) {
  Random random(2);
  for (int i = 0; i < 20000; ++i) {
    float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    float r = random.Range(-2.5f, 7.0f);
    ASSERT_GE(r, -2.5f);
    ASSERT_LE(r, 7.0f);
    float backwards = random.Range(1.0f, -1.0f);
    ASSERT_GE(backwards, -1.0f);
    ASSERT_LE(backwards, 1.0f);
  }
  EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
}

TEST(RandomTest, InsideUnitSphereIsUniformInTheBall) {
  Random random(3);
  const int draws = 40000;
  int inner = 0;
  Vec3 sum;
  for (int i = 0; i < draws; ++i) {
    Vec3 p = random.InsideUnitSphere();
    ASSERT_LE(Length(p), 1.0f);
    if (Length(p) <= 0.5f) ++inner;
    sum += p;
  }
  // Uniform in volume: the inner half-radius ball holds 1/8 of the points (a direction times a
  // uniform radius would put half of them there).
  EXPECT_NEAR(static_cast<double>(inner) / draws, 0.125, 0.01);
  EXPECT_LT(Length(sum / static_cast<float>(draws)), 0.02f);
}

}  // namespace
}  // namespace facet

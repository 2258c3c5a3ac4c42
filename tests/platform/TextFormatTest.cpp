/*
 * Pins the exact text of three number formats: a plain rounded number, a gate number with a plus
 * sign, and a coin amount ending in a dollar sign. Tables of value and text cover halves, negative
 * zero, values next to a half and non-finite input.
 */
#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace facet {
namespace {

struct Case {
  float value;
  const char* text;
};

TEST(TextFormatTest, Number0RoundsHalfAwayFromZeroWithoutNegativeZero) {
  // 2.4999998 and -1.5000001 sit right beside a half and must not be pulled onto it. The largest
  // float is far beyond a 64-bit integer, so its digits cannot come from a cast to one.
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {2.5f, "3"},
      {-2.5f, "-3"},
      {0.5f, "1"},
      {-0.5f, "-1"},
      {1.5f, "2"},
      {4.5f, "5"},  // half to even would give 4
      {0.49f, "0"},
      {-0.4f, "0"},
      {0.49999997f, "0"},  // floor(x + 0.5) would give 1
      {2.4999998f, "2"},
      {-1.5000001f, "-2"},
      {1234.5f, "1235"},
      {37.0f, "37"},
      {8388609.0f, "8388609"},  // 2^23 + 1: no room for a fraction, must print unchanged
      {1e10f, "10000000000"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber0(c.value), c.text) << "value " << c.value;
}

TEST(TextFormatTest, GateNumberSignFollowsTheValue) {
  // The plus depends on the value before rounding, the digits on the value after: -0.4 gives "0"
  // where 0 gives "+0". NaN gets no sign.
  const Case cases[] = {
      {0.0f, "+0"},
      {-0.0f, "+0"},
      {3.0f, "+3"},
      {2.5f, "+3"},
      {-2.0f, "-2"},
      {-2.5f, "-3"},
      {-0.4f, "0"},  // below zero, so no "+", but it rounds to a plain 0
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGateNumber(c.value), c.text) << "value " << c.value;
}

TEST(TextFormatTest, CoinsEndInDollar) {
  EXPECT_EQ(FormatCoins(37), "37$");
  EXPECT_EQ(FormatCoins(0), "0$");
  EXPECT_EQ(FormatCoins(-5), "-5$");
  // Coins round like plain numbers: 36.5 goes up to 37, and -0.2 becomes 0 without a minus.
  EXPECT_EQ(FormatCoins(36.5f), "37$");
  EXPECT_EQ(FormatCoins(-0.2f), "0$");
}

}  // namespace
}  // namespace facet

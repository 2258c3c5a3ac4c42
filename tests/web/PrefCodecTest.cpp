// The text spelling of saved values in browser storage: what is read back is exactly what was set,
// and text that is not ours is refused rather than guessed at.
#include "platform/web/PrefCodec.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace facet::web {
namespace {

TEST(PrefCodecTest, ValuesComeBackBitForBitAndKeepTheirKind) {
  // The kind is part of the value: 3.0f must return as a float, not as the int 3. The literal
  // 16777217.0f is already rounded to 16777216 here, since a float has 24 significant bits.
  const PrefValue values[] = {0,
                              -1,
                              42,
                              std::numeric_limits<int>::max(),
                              std::numeric_limits<int>::min(),
                              0.1f,
                              -2.58f,
                              3.0f,
                              -0.0f,
                              1e-40f /* subnormal */,
                              std::numeric_limits<float>::max(),
                              16777217.0f,
                              1.0f / 3.0f};
  for (const PrefValue& value : values) {
    std::string text = EncodePref(value);
    std::optional<PrefValue> back = DecodePref(text);
    ASSERT_TRUE(back) << text;
    // Checked before the std::get calls below, which throw if the variant holds the other kind.
    ASSERT_EQ(back->index(), value.index()) << text;
    if (const float* f = std::get_if<float>(&value)) {
      // Bits are compared because == treats -0.0f and 0.0f as equal and would miss a lost sign.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(*back)), std::bit_cast<std::uint32_t>(*f))
          << text;
    } else {
      EXPECT_EQ(std::get<int>(*back), std::get<int>(value)) << text;
    }
  }
}

TEST(PrefCodecTest, SpellsShortestText) {
  EXPECT_EQ(EncodePref(42), "i:42");
  EXPECT_EQ(EncodePref(-7), "i:-7");
  EXPECT_EQ(EncodePref(2.5f), "f:2.5");
  EXPECT_EQ(EncodePref(-2.58f), "f:-2.58");  // not -2.5799999237060547
}

TEST(PrefCodecTest, RefusesTextThatIsNotOurs) {
  // Trailing characters fail the whole text, so "i:12a" must not yield 12. Leading spaces and plus
  // signs are refused too, and "i:99999999999" exceeds the int maximum of 2147483647.
  for (const char* text : {"", "i", "i:", "f:", "42", "x:1", "I:1", "i:1.5", "i:12a", "i: 3", "i:+3",
                           "i:99999999999", "f:abc", "f: 1", "f:+1", "f:1.5x", "f:1e", "if:1"}) {
    EXPECT_FALSE(DecodePref(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace facet::web

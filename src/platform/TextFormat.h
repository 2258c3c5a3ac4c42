// Numbers as the player reads them on gates, barrels, collectables and the coin counter.
//
// The game's number format "0" has no decimals and rounds half away from zero (2.5 -> "3",
// -2.5 -> "-3"); fmt's "{:.0f}" rounds half to even, so it is not used for this. A value that
// rounds to zero never shows a minus sign ("0", not "-0"). The minus sign is a plain ASCII '-'.
// A value that is not a number reads "NaN" and infinities read "Infinity" / "-Infinity", so a
// broken value is visible on screen instead of crashing or printing a huge digit string.
#pragma once

#include <string>

namespace facet {

// Format "0": 2.5 -> "3", -2.5 -> "-3", 0.49 -> "0", -0.4 -> "0", 1234.5 -> "1235".
std::string FormatNumber0(float value);

// A gate's number: format "0" with a leading "+" for values of 0 or more ("+0", "+3", "-2").
// The sign follows the value, not its rounded text: -0.4 reads "0".
std::string FormatGateNumber(float value);

// A coin amount: format "0" followed by "$" ("37$").
std::string FormatCoins(int coins);
std::string FormatCoins(float coins);

}  // namespace facet

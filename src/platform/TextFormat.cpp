#include "platform/TextFormat.h"

#include <fmt/format.h>

#include <cmath>

namespace facet {

std::string FormatNumber0(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // std::round rounds half away from zero and is exact on floats: 0.49999997f stays 0, where
  // the old floor(x + 0.5) trick would give 1.
  float rounded = std::round(value);
  if (rounded == 0.0f) return "0";  // also drops the sign of -0.4 and -0.0
  // `rounded` is a whole number, and every whole float is exact in a double, so "{:.0f}" only
  // prints its digits here and never has to round.
  return fmt::format("{:.0f}", static_cast<double>(rounded));
}

std::string FormatGateNumber(float value) {
  std::string text = FormatNumber0(value);
  return value >= 0.0f ? "+" + text : text;
}

std::string FormatCoins(int coins) { return fmt::format("{}$", coins); }

std::string FormatCoins(float coins) { return FormatNumber0(coins) + "$"; }

}  // namespace facet

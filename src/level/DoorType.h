// The gate kind. Level files store it as its integer value.
#pragma once

namespace facet {

enum class DoorType : int {
  Amount = 0,     // shown as "Count": adds diamonds to the stack
  Width = 1,      // applies nothing
  FirePower = 2,  // shown as "Power": adds power to the stack
};

inline constexpr int kDoorTypeCount = 3;

constexpr bool IsDoorType(long long value) { return value >= 0 && value < kDoorTypeCount; }

}  // namespace facet

#include "combat/GateValue.h"

#include <algorithm>
#include <cmath>

#include "combat/SingleDoorScript.h"
#include "platform/Collider.h"

namespace facet {

int HitsToOpen(const SingleDoorScript& door, float hitPower) {
  if (!door.locked || door.lockPower <= 0) return 0;
  if (hitPower <= 0) return 1 << 30;
  // Held below int's range: a lock raised by a huge upgrade count or coefficient stays a number.
  return static_cast<int>(std::min(std::ceil(door.lockPower / hitPower), static_cast<float>(1 << 30)));
}

float GateValueForPlayer(const SingleDoorScript& door, const GateOutlook& outlook) {
  if (door.closed || door.climberDoor) return 0;
  const auto* own = door.GetComponent<Collider>();
  if (own && !own->enabled()) return 0;  // driven through locked, or flattened under a ramp
  float hits = std::floor(std::max(outlook.hits, 0.0f));
  const int toOpen = HitsToOpen(door, outlook.hitPower);
  if (static_cast<float>(toOpen) > hits) return 0;
  hits -= static_cast<float>(toOpen);
  const float number = door.amount + hits;
  switch (door._doorType) {
    case DoorType::Amount: return std::trunc(number);
    case DoorType::FirePower: return number * outlook.powerWorth;
    case DoorType::Width: return 0;
  }
  return 0;
}

}  // namespace facet

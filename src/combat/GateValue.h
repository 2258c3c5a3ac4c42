// What a gate is worth to the player who drives through it, for an autoplayer choosing its lane.
//
//   GateOutlook outlook{.hitPower = stack.power, .hits = expectedHitsBeforeReachingIt};
//   float worth = GateValueForPlayer(door, outlook);
//
// The worth is in diamonds: a Count gate gives its number (truncated toward zero, as the stack
// gets it), a Power gate its number times `powerWorth`, a Width gate nothing. The hits the gate
// takes before the vehicle reaches it count: an open gate rises by one per hit; a locked gate
// first spends hits on its lock, each worth `hitPower`, and the rest raise its number. A gate
// whose lock will still hold, one already passed or switched off, and a climber gate give 0.
#pragma once

namespace facet {

class SingleDoorScript;

struct GateOutlook {
  float hitPower = 1;       // what one hit takes off a lock (the stack's power)
  float hits = 0;           // hits the gate will take before the vehicle reaches it
  float powerWorth = 0.5f;  // diamonds one unit of a Power gate's number is worth
};

// Hits of `hitPower` needed to open the gate's lock; 0 for an open gate.
int HitsToOpen(const SingleDoorScript& door, float hitPower);

float GateValueForPlayer(const SingleDoorScript& door, const GateOutlook& outlook);

}  // namespace facet

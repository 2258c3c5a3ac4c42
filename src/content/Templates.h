// The course templates the level builder spawns, with their tags, layers and trigger volumes.
// The gates with their fixtures are built in GateTemplates.cpp, the finish, its barrel line and
// the in-game barrel in FinishTemplates.cpp, the mini-game arena in ArenaTemplate.cpp; the rest
// in Templates.cpp.
//
// Every template root stays unrotated (the builder keeps a copy's template rotation); a copy's
// scale comes from the level file for platforms and zones, so those are built one unit wide,
// high and long. Lengths run along +z from the root.
#pragma once

#include "platform/World.h"

namespace facet::content {

inline constexpr float kRoadWidth = 6.4f;  // the 18 lanes from -2.58 to 2.52, and a margin

Template PlatformTemplate();           // "Ground": top face at the root, 1 x 1 x 1 scaled by the level
Template DoorTemplate();               // a gate 2.8 wide, its "DoorArea" on the road before it
Template PervaneDoorTemplate();        // a gate with a propeller on its head
Template ClimberDoorTemplate();        // a gate with the climber ramp behind it
Template FinishTemplate();             // "Finish" line at 0, final area, barrel line, final object, "Winner"
Template BasilamazTemplate();          // "Basilamaz" no-press area
Template MultiplierTemplate();         // "MultiplierZone" on the multiplier layer
Template ReverseMultiplierTemplate();  // another tag on the multiplier layer: a reverse zone
Template TumsekMultiplierTemplate();   // a bump to climb, a multiplier zone on top of it
Template DoublerTemplate();
Template InGameVarilTemplate();  // an in-game barrel with its "InGameVarilArea" before it
Template PropellerTemplate();    // "PervaneZone" reaching 3.5 along its own +x

}  // namespace facet::content

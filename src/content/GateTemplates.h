// The gate templates and their fixtures: the plain, propeller and climber gates (declared with
// the other course templates in Templates.h), the hole and the hole grid.
//
// A gate is 2.8 wide and 2.6 high, its root on the road at the gate's plane. Its number, kind
// and lock display sit on a face canvas scaled by kGateCanvasScale, so the gate's own numbers
// (font size 0.05, the lock display's local z 0.0208) read at road scale: the number 0.8 high,
// "?" 1.6 high.
#pragma once

#include "platform/Math.h"
#include "platform/World.h"

namespace facet::content {

inline constexpr float kGateWidth = 2.8f;
inline constexpr float kGateHeight = 2.6f;
inline constexpr float kGateCanvasScale = 16;
inline constexpr float kRampLength = 9;
inline constexpr float kRampTippedAngle = -14;  // degrees about the ramp's own z: a slope up the course

// The colour lists of every gate, by colour index: 0 open, 1 open with a negative number, 2 locked.
inline constexpr Color kGateFaceColors[] = {Color::Hex(0x4dabf7, 0.55f), Color::Hex(0xff6b6b, 0.55f),
                                            Color::Hex(0x868e96, 0.6f)};
inline constexpr Color kGateFaceBottomColors[] = {Color::Hex(0x1c7ed6, 0.85f), Color::Hex(0xe03131, 0.85f),
                                                  Color::Hex(0x495057, 0.85f)};
inline constexpr Color kGateFrameColors[] = {Color::Hex(0x1971c2), Color::Hex(0xc92a2a),
                                             Color::Hex(0x343a40)};

// A hole in the road (tag "Hole") with its hidden diamond; a stack diamond fills it.
Template HoleTemplate();
// A grid of `x` by `z` holes `spacing` apart, laid out on its first frame. For a gate's holes,
// set `door` and `doorParent` on its HoleParents right after spawning it.
Template HoleGridTemplate(int x, int z, float spacing);

}  // namespace facet::content

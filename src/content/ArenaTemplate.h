// The mini-game arena and the bodies that feed its weapon machine.
//
// An arena runs kArenaLength along +z from its root: the entry volume at 0, the diamond field,
// the gathering points with their "X" counters beside the road on the right, the exit volume at
// the end. Over the entry stands the weapon machine on a gantry across the road, with its intake
// spanning the road above the vehicle's head, its weapon models, its "Level" label and bar, and
// the stock display on the gantry's left end.
//
// The level file has no list for road collectables, so the arena brings its own: a strip of
// "RoadCollectable" bodies in three columns down the road's middle, ending kFeedStripEnd before
// the entry. A body the pipe takes in flies out ahead of the vehicle 1.2 s later and overtakes
// it, so every body of the strip reaches the machine before the vehicle reaches the entry. The
// course must keep that stretch free of gates and hazards.
//
// The field: 9 columns by 20 rows, 116 diamonds. Kind 0 (blue, four columns, every row) lies left
// of the middle, kind 1 (pink, three columns, the first ten rows) over the middle, kind 2 (gold,
// two columns, three rows) on the right.
#pragma once

#include <array>
#include <vector>

#include "platform/World.h"
#include "platform/render/Material.h"

namespace facet::content {

inline constexpr float kArenaLength = 46;
inline constexpr float kFeedStripStart = -28;   // the first row of road collectables, from the root
inline constexpr float kFeedStripEnd = -14.5f;  // the last row
inline constexpr float kFieldStartZ = 6;
// Where a player polishes most: over the middle of the common columns.
inline constexpr float kPolishLaneX = -1.5f;

// Where the flying bodies head for (their x and y; z is not used), all inside the machine's
// intake: the game flow's collectableGoPositions.
inline constexpr std::array<Vec3, 5> kCollectableGoPositions{
    Vec3{-1.6f, 2.3f, 0}, Vec3{-0.8f, 2.9f, 0}, Vec3{0, 2.5f, 0}, Vec3{0.8f, 3.0f, 0}, Vec3{1.6f, 2.3f, 0}};

// The materials of the three diamond kinds.
std::vector<Material> DiamondKindMaterials();

Template MiniGameTemplate();
Template FieldDiamondTemplate();     // tagged "MiniGameDiamond"
Template StockDiamondTemplate();     // one of the machine's stock
Template WonDiamondTemplate();       // a diamond won by polishing, as it lines up at its gathering point
Template RoadCollectableTemplate();  // a body the pipe collects

}  // namespace facet::content

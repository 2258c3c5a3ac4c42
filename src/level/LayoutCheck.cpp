/*
 * Checks how a course plays by reducing its gates and fixtures to flat x/z rectangles and
 * comparing these with each other, with the ramp probes and with the finish; heights are ignored.
 * CheckLayout builds the gate areas and the fixture list first, since its later passes share them.
 * The passes append to one result and none stops another, so one gate can be reported several
 * times.
 */
#include "level/LayoutCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace facet::level {
namespace {

// A footprint on the road: x and z ranges, named as the file names it ("engelPositions[2]").
struct Area {
  // Also tells a fixture's kind: IsNoPress, IsHoleGrid and the obstacle pass test its prefix, so a
  // label reworded in Fixtures must change there too.
  std::string name;
  float x0, x1, z0, z1;
  // The comparisons are strict, so areas that only share an edge, such as 0..4 and 4..8 along z,
  // do not overlap.
  bool Overlaps(const Area& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
};

Area Box(std::string name, Vec3 centre, Vec3 size) {
  // With a negative scale and no fabs, x0 would exceed x1 and Overlaps could miss a real contact.
  const float hx = std::fabs(size.x) / 2, hz = std::fabs(size.z) / 2;
  return {std::move(name), centre.x - hx, centre.x + hx, centre.z - hz, centre.z + hz};
}

std::string At(Vec3 p) { return fmt::format("(x {:g}, z {:g})", p.x, p.z); }

// A gate with the area before it that its hits come from. A moving gate sweeps to its mirror x.
Area GateArea(const LevelData& level, std::size_t i) {
  const Vec3 p = level.DoorPositions[i];
  const float half = kLayoutGateWidth / 2;
  // At x 2 a still gate covers 0.6..3.4 and a moving one -3.4..3.4; fabs gives the same sweep for
  // a start at -2.
  const float reach = level.doorMoveBools[i] ? std::fabs(p.x) : 0;
  const float x0 = level.doorMoveBools[i] ? -reach - half : p.x - half;
  const float x1 = level.doorMoveBools[i] ? reach + half : p.x + half;
  return {fmt::format("gate {} {}", i, At(p)), x0, x1, p.z - kLayoutDoorAreaDepth, p.z + 0.2f};
}

std::vector<Area> Fixtures(const LevelData& level, const CourseFixtures& fx) {
  std::vector<Area> out;
  auto boxes = [&](const char* what, const std::vector<Vec3>& positions, const std::vector<Vec3>& scales) {
    // Stops at the shorter list, so a position without a scale is skipped instead of read out of
    // bounds.
    for (std::size_t i = 0; i < positions.size() && i < scales.size(); ++i) {
      if (std::string_view(what) == "multiplier zone" && scales[i].x >= 10) continue;  // never built
      out.push_back(Box(fmt::format("{} {} {}", what, i, At(positions[i])), positions[i], scales[i]));
    }
  };
  boxes("obstacle", fx.engelPositions, fx.engelScales);
  boxes("slow zone", fx.backSpeederPositions, fx.backSpeederScales);
  boxes("fast zone", fx.speedUpPositions, fx.speedUpScales);
  boxes("no-press area", level.basilamazPositions, level.basilamazScales);
  boxes("multiplier zone", level.multiplierPositions, level.multiplierScales);
  boxes("reverse zone", level.reverseMultiplierPositions, level.reverseMultiplierScales);
  boxes("bump", level.tumsekMultiplierPositions, level.tumsekMultiplierScales);
  for (std::size_t i = 0; i < level.doublerPositions.size(); ++i) {
    const Vec3 p = level.doublerPositions[i];
    out.push_back(
        Box(fmt::format("doubler {} {}", i, At(p)), p, {kLayoutGateWidth, 0, kLayoutDoublerLength}));
  }
  for (std::size_t i = 0; i < level.inGameVarilPositions.size(); ++i) {
    const Vec3 p = level.inGameVarilPositions[i];
    out.push_back(
        {fmt::format("barrel {} {}", i, At(p)), p.x - 1.2f, p.x + 1.2f, p.z - kLayoutBarrelArea, p.z + 0.6f});
  }
  for (std::size_t i = 0; i < fx.holeGrids.size(); ++i) {
    const HoleGridPlacement& g = fx.holeGrids[i];
    const Vec3 p = g.position;
    // The position is the first hole, and the grid extends from it by xDif and zDif with a margin
    // of 0.35. Four columns 0.5 apart from x -0.75 span -1.1..1.1. A count of 0 or 1 gives the box
    // of a single hole.
    out.push_back({fmt::format("hole grid {} {}", i, At(p)), p.x - 0.35f,
                   p.x + static_cast<float>(std::max(g.x - 1, 0)) * g.xDif + 0.35f, p.z - 0.35f,
                   p.z + static_cast<float>(std::max(g.z - 1, 0)) * g.zDif + 0.35f});
  }
  return out;
}

bool IsNoPress(const Area& a) { return a.name.starts_with("no-press"); }
bool IsHoleGrid(const Area& a) { return a.name.starts_with("hole grid"); }

}  // namespace

// Indexes doorMoveBools, climberDoor and pervaneDoor by gate without a bounds check, so each must
// be as long as DoorPositions, which CheckLevelFile demands of a level's text.
std::vector<LevelFault> CheckLayout(const LevelData& level, const CourseFixtures& fx) {
  std::vector<LevelFault> out;
  auto warn = [&](std::string where, std::string what) {
    out.push_back({std::move(where), std::move(what)});
  };
  const std::size_t gates = level.DoorPositions.size();
  std::vector<Area> gateAreas;
  // Entry i must stay gate i: the ramp pass pairs it with DoorPositions[i].
  for (std::size_t i = 0; i < gates; ++i) gateAreas.push_back(GateArea(level, i));
  const std::vector<Area> fixtures = Fixtures(level, fx);

  // Gates in no-press areas.
  for (const Area& g : gateAreas) {
    for (const Area& f : fixtures) {
      if (IsNoPress(f) && g.Overlaps(f))
        warn(g.name,
             fmt::format("its area lies in {}: the collider toggle there cancels most of its hits", f.name));
    }
  }
  // Fixtures over each other, and obstacles or zones over a gate's area. A gate's own holes lie
  // in its area on purpose.
  for (std::size_t a = 0; a < fixtures.size(); ++a) {
    for (std::size_t b = a + 1; b < fixtures.size(); ++b) {
      if (fixtures[a].Overlaps(fixtures[b]))
        warn(fixtures[a].name, fmt::format("overlaps {}", fixtures[b].name));
    }
  }
  for (const Area& f : fixtures) {
    if (!f.name.starts_with("obstacle")) continue;
    for (const Area& g : gateAreas) {
      if (f.Overlaps(g)) warn(f.name, fmt::format("stands in the way of {}", g.name));
    }
  }
  // Gates under a climber ramp that its probes do not find. A propeller gate has no ramp.
  for (std::size_t c = 0; c < gates; ++c) {
    if (!level.climberDoor[c] || level.pervaneDoor[c]) continue;
    const Vec3 cp = level.DoorPositions[c];
    const float rampEnd = cp.z + kLayoutRampStart + kLayoutRampLength;
    for (std::size_t i = 0; i < gates; ++i) {
      if (i == c) continue;
      const Area& g = gateAreas[i];
      const bool under = g.z1 > cp.z + kLayoutRampStart && g.z0 < rampEnd &&
                         g.x0 < cp.x + kLayoutGateWidth / 2 && cp.x - kLayoutGateWidth / 2 < g.x1;
      if (!under) continue;
      bool found = false;
      const Vec3 gp = level.DoorPositions[i];
      // The probes run along the climber's middle, so a gate 2 to the side lies under the ramp's
      // edge yet is not found. A moving gate counts as not found wherever it stands.
      if (!level.doorMoveBools[i] && std::fabs(gp.x - cp.x) < kLayoutGateWidth / 2) {
        for (int k = 0; k < kLayoutRampProbes; ++k) {
          // For a climber at z 100 the probes fall at 102, 103.5 and on to 109.5. A gate at 107
          // has the area 104..107.2 and is found at 105; one at 101 ends at 101.2, before the
          // first probe, and is reported.
          const float probe = cp.z + kLayoutRampFirstProbe + kLayoutRampProbeStep * static_cast<float>(k);
          found = found || (probe >= g.z0 && probe <= g.z1);
        }
      }
      if (!found)
        warn(g.name,
             fmt::format("lies under the ramp of climber gate {} {} out of the ramp's reach: it stays up", c,
                         At(cp)));
    }
  }
  // Arenas over gates: the arena and the strip of road collectables before it.
  for (std::size_t a = 0; a < level.miniGamePositions.size(); ++a) {
    const Vec3 p = level.miniGamePositions[a];
    for (const Area& g : gateAreas) {
      // Only z is compared, so an arena counts as filling the road's width; at z 100 it claims
      // 72..146.
      if (g.z1 > p.z - kLayoutArenaFeedStrip && g.z0 < p.z + kLayoutArenaLength)
        warn(fmt::format("arena {} {}", a, At(p)), fmt::format("overlaps {}", g.name));
    }
  }
  // Past the finish: only the holes that feed the barrel line belong there, before its first barrel.
  const float finish = level.finishPosition.z;
  for (const Area& g : gateAreas) {
    // Taking off the 0.2 that GateArea added leaves the gate's own z.
    if (g.z1 - 0.2f > finish) warn(g.name, fmt::format("stands past the finish at z {:g}", finish));
  }
  for (const Area& f : fixtures) {
    if (IsHoleGrid(f)) continue;
    if (f.z1 > finish) warn(f.name, fmt::format("reaches past the finish at z {:g}", finish));
  }
  for (std::size_t i = 0; i < level.miniGamePositions.size(); ++i) {
    const Vec3 p = level.miniGamePositions[i];
    if (p.z + kLayoutArenaLength > finish)
      warn(fmt::format("arena {} {}", i, At(p)), fmt::format("reaches past the finish at z {:g}", finish));
  }
  for (std::size_t i = 0; i < level.propellerPoses.size(); ++i) {
    if (level.propellerPoses[i].z > finish)
      warn(fmt::format("propeller {} {}", i, At(level.propellerPoses[i])),
           fmt::format("stands past the finish at z {:g}", finish));
  }
  for (std::size_t i = 0; i < fx.holeGrids.size(); ++i) {
    const HoleGridPlacement& g = fx.holeGrids[i];
    const std::string name = fmt::format("hole grid {} {}", i, At(g.position));
    // The z of the last row: 5 rows 0.7 apart from 200 end at 202.8. A door below 0 marks a grid
    // that belongs to no gate.
    const float last = g.position.z + static_cast<float>(std::max(g.z - 1, 0)) * g.zDif;
    if (g.door >= 0 && last > finish)
      warn(name, fmt::format("belongs to gate {} but lies past the finish at z {:g}", g.door, finish));
    if (g.door < 0 && g.position.z < finish)
      warn(name, "belongs to no gate and lies before the finish: its holes fill for nothing");
    if (g.door < 0 && last >= finish + kLayoutFinishHoleStrip)
      warn(name,
           fmt::format("reaches the barrel line, which starts {:g} past the finish", kLayoutFinishHoleStrip));
  }
  // The road: the platforms must cover the course from the start to the finish.
  std::vector<std::pair<float, float>> road;
  for (std::size_t i = 0; i < level.platformPositions.size() && i < level.platformScales.size(); ++i) {
    const float half = std::fabs(level.platformScales[i].z) / 2, z = level.platformPositions[i].z;
    road.emplace_back(z - half, z + half);
  }
  // The sweep below needs the platforms ordered by their near ends, whatever order the level lists
  // them in.
  std::sort(road.begin(), road.end());
  float reached = 0;
  for (auto [from, to] : road) {
    // Seams of up to 0.01 pass as joined, and gaps past the finish do not count. Platforms 0..50
    // and 60..100 with the finish at 90 report 50 to 60.
    if (from > reached + 0.01f && reached < finish) {
      warn("platforms", fmt::format("no road from z {:g} to {:g}", reached, std::min(from, finish)));
    }
    // A short platform can end inside a longer one already passed; without max it would pull the
    // reach back and invent a gap.
    reached = std::max(reached, to);
  }
  // Also catches a level without platforms, where reached is still 0.
  if (reached < finish - 0.01f)
    warn("platforms", fmt::format("the road ends at z {:g}, before the finish at z {:g}", reached, finish));
  return out;
}

}  // namespace facet::level

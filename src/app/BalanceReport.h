// The balance report of `facet sim --report`: how the levels play at each skill, as a table.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/Sim.h"

namespace facet::app {

// The balance report: the level order's first pass and `extraLevels` more, played by the
// autoplayer at each skill from fresh progress; an aligned table to `out`.
struct ReportOptions {
  std::uint64_t seed = 1;
  std::string config;  // remote-config document text, empty for none
  int extraLevels = 30;
  long long framesPerLevel = 60LL * 240;
  AdMode ads = AdMode::Finished;
  MultiplierMode multiplier = MultiplierMode::Never;
  bool upgrades = false;
};
int BalanceReport(const ReportOptions& opts, std::ostream& out, std::ostream& err);

}  // namespace facet::app

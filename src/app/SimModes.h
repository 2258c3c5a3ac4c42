// The modes of `facet sim`, once app/Cli.cpp has read its flags into a SimRequest: the balance
// report, levels played as a player would (the autoplayer's journey), and plain frames. A replay
// is PlayReplay.h's.
#pragma once

#include <iosfwd>
#include <string>

#include "app/RunSetup.h"
#include "app/Sim.h"

namespace facet::app {

// What the flags of `facet sim` asked for.
struct SimRequest {
  RunOptions run;
  long long frames = -1;  // -1: the mode's own default
  SimOptions options;     // levels 0: plain frames
  std::string record;     // save the run as a replay here; empty for none
  std::string replay;     // play this replay again; empty for none
  bool report = false;
};

// --report: the balance report, with the remote values of --config or of --remote's document.
int SimReport(const SimRequest& request, std::ostream& out, std::ostream& err);
// --levels N: the autoplayer plays them, one line each, as a player would.
int SimLevels(const SimRequest& request, std::ostream& out, std::ostream& err);
// Neither: the scene runs --frames frames untouched, then one summary line.
int SimFrames(const SimRequest& request, std::ostream& out, std::ostream& err);

}  // namespace facet::app

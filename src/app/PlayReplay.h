// `facet sim --replay FILE`: a recorded run played again from its own settings (app/Replay.h
// describes the file).
#pragma once

#include <iosfwd>
#include <string>

namespace facet::app {

// Plays the replay in `file` and prints what the recorded run printed to `out`. kExitFailed, and
// why to `err`, when the file cannot be read or the run ends in another frame or state than the
// recording did.
int PlayReplay(const std::string& file, bool stats, std::ostream& out, std::ostream& err);

}  // namespace facet::app

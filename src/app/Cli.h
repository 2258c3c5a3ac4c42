// The `facet` command line: its verbs and their flags.
//
//   facet play [--screenshot FILE --after SECONDS] [--frames N] [--record FILE] ...   the window
//   facet sim [--frames N] [--seed S] [--prefs FILE] [--config FILE] ...   headless
//   facet sim --levels N --autoplay [--record FILE] | --replay FILE | --report   play-testing
//   facet export-level, facet check-level                              level tools
//
// The verbs live here rather than in main() so tests can run them in-process; the window comes
// in through a function pointer because only the desktop program links it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/StateHash.h"  // StateHash, for the verbs' callers
#include "platform/window/Window.h"

namespace facet {
class World;
}

namespace facet::app {

// Opens the window and runs the world in it; returns the exit code. Null where there is none.
using PlayBackend = int (*)(World& world, const window::WindowOptions& options);

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;  // unknown verb or flag, a missing or bad value

// Runs `facet ARGS...` (args without the program name). Results go to `out`; usage, errors and
// notes to `err` (log lines go to the log sink, standard error by default).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           PlayBackend play = nullptr);

// The --help text: every verb and flag.
std::string Usage();

}  // namespace facet::app

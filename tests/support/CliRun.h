// The `facet` command line run in-process, with what it printed kept for the test.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"

namespace facet::test {

struct CliResult {
  int code;
  std::string out;
  std::string err;
};

inline CliResult Facet(const std::vector<std::string>& args, app::PlayBackend play = nullptr) {
  std::ostringstream out, err;
  const int code = app::RunCli(args, out, err, play);
  return {code, out.str(), err.str()};
}

}  // namespace facet::test

// The headless replay player of the WebAssembly build, run under Node: `node facet-replay.js
// REPLAY DATA_DIR` plays a recorded run as `facet sim --replay REPLAY` does, with the shipped
// data read from DATA_DIR, and prints the same lines. A run recorded by the desktop build that
// ends in the same state here plays the same on a phone.

#include <iostream>
#include <string>

#include "app/Cli.h"
#include "app/PlayReplay.h"
#include "content/Resources.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: facet-replay REPLAY DATA_DIR\n";
    return facet::app::kExitUsage;
  }
  facet::content::SetShippedDataFolder(argv[2]);
  int code = facet::app::PlayReplay(argv[1], false, std::cout, std::cerr);
  std::cout << std::flush;
  return code;
}

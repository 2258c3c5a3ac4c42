// The desktop `facet` program: the verbs are in Cli; this only hands them the window.
#include <iostream>
#include <string>
#include <vector>

#include "app/Cli.h"

#ifdef FACET_HAS_WINDOW
#include "platform/window/Window.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef FACET_HAS_WINDOW
  facet::app::PlayBackend play = &facet::window::Run;
#else
  facet::app::PlayBackend play = nullptr;
#endif
  return facet::app::RunCli(args, std::cout, std::cerr, play);
}

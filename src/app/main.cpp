// The desktop `facet` program: the verbs are in Cli; this only hands them the window.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Cli.h"
#include "platform/Log.h"

#ifdef FACET_HAS_WINDOW
#include "platform/window/Window.h"
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // FACET_VERBOSE=1 (anything but empty or 0) shows the diagnostic log lines, as --verbose does.
  if (const char* v = std::getenv("FACET_VERBOSE"); v && *v && std::string_view(v) != "0") {
    facet::log::SetLevel(facet::LogLevel::Info);
  }
#ifdef FACET_HAS_WINDOW
  facet::app::PlayBackend play = &facet::window::Run;
#else
  facet::app::PlayBackend play = nullptr;
#endif
  return facet::app::RunCli(args, std::cout, std::cerr, play);
}

// The built `facet` program, run the way a person runs it: sim from a shell, and the window
// under a private X server, with a look at the picture it draws.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/Cli.h"
#include "platform/ServicesTestSupport.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace facet::app {
namespace {

struct Output {
  int code = -1;
  std::string out;
};

// Runs a shell command; its standard output and exit code.
Output Shell(const std::string& command) {
  Output o;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) o.out.append(buffer, n);
  int status = pclose(pipe);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// Everything the program writes stays in the test's own folder.
std::string Env(const testing::TempDir& dir) { return "XDG_DATA_HOME='" + dir.path().string() + "' "; }

TEST(FacetBinaryTest, SimFromTheShellMatchesTheSameRunInProcess) {
  testing::TempDir dir;
  Output shell = Shell(Env(dir) + FACET_BINARY " sim --frames 60 --seed 5 2>/dev/null");
  ASSERT_EQ(shell.code, 0);
  std::ostringstream out, err;
  ASSERT_EQ(RunCli({"sim", "--frames", "60", "--seed", "5"}, out, err), 0);
  EXPECT_EQ(shell.out, out.str());  // the same summary line, hash and all
  EXPECT_NE(shell.out.find("\"frames\":60"), std::string::npos) << shell.out;

  EXPECT_EQ(Shell(Env(dir) + FACET_BINARY " sim --nope 2>/dev/null").code, 2);
}

TEST(FacetWindowTest, DrawsTheDemoSceneUnderXvfb) {
#ifndef FACET_XVFB_RUN
  GTEST_SKIP() << "no xvfb-run on this machine, or a build without the window";
#else
  testing::TempDir dir;
  std::string png = (dir / "shot.png").string();
  // Mesa and X keep allocations until exit; they are not ours to find.
  std::string command = Env(dir) +
                        "ASAN_OPTIONS=detect_leaks=0 " FACET_XVFB_RUN
                        " -a -s '-screen 0 1080x1920x24' " FACET_BINARY
                        " play --seed 1 --frames 900"
                        " --screenshot '" +
                        png + "' --after 0.5 2>'" + (dir / "log").string() + "'";
  Output run = Shell(command);
  std::string log = Shell("cat '" + (dir / "log").string() + "'").out;
  ASSERT_EQ(run.code, 0) << log;

  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "no readable PNG; log:\n" << log;
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  auto at = [&](int x, int y) { return pixels + (static_cast<std::size_t>(y) * w + x) * 3; };
  auto isSky = [&](int x, int y) {  // the camera's background, 0x87c5ea
    const unsigned char* p = at(x, y);
    return std::abs(p[0] - 0x87) <= 2 && std::abs(p[1] - 0xc5) <= 2 && std::abs(p[2] - 0xea) <= 2;
  };
  // The top row is sky (the picture is not upside down); the road fills the bottom middle.
  EXPECT_TRUE(isSky(5, 5));
  EXPECT_TRUE(isSky(w - 5, 5));
  int road = 0, samples = 0;
  for (int y = h * 3 / 4; y < h; y += 8) {
    for (int x = w / 3; x < w * 2 / 3; x += 8, ++samples) road += isSky(x, y) ? 0 : 1;
  }
  EXPECT_GT(road, samples * 9 / 10);
  stbi_image_free(pixels);
#endif
}

}  // namespace
}  // namespace facet::app

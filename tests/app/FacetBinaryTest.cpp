// The built `facet` program, run the way a person runs it: sim from a shell, and the window
// under a private X server, with a look at the picture it draws.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Cli.h"
#include "support/ServicesTestSupport.h"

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
std::string Env(const test::TempDir& dir) { return "XDG_DATA_HOME='" + dir.path().string() + "' "; }

TEST(FacetBinaryTest, SimFromTheShellMatchesTheSameRunInProcess) {
  test::TempDir dir;
  Output shell = Shell(Env(dir) + FACET_BINARY " sim --frames 60 --seed 5 2>/dev/null");
  ASSERT_EQ(shell.code, 0);
  std::ostringstream out, err;
  ASSERT_EQ(RunCli({"sim", "--frames", "60", "--seed", "5"}, out, err), 0);
  EXPECT_EQ(shell.out, out.str());  // the same summary line, hash and all
  EXPECT_NE(shell.out.find("\"frames\":60"), std::string::npos) << shell.out;

  EXPECT_EQ(Shell(Env(dir) + FACET_BINARY " sim --nope 2>/dev/null").code, 2);

  // The log on standard error: quiet when all is well, the diagnostic lines with FACET_VERBOSE.
  const std::string logOnly = FACET_BINARY " sim --frames 60 --seed 5 2>&1 >/dev/null";
  EXPECT_EQ(Shell(Env(dir) + logOnly).out, "");
  EXPECT_NE(Shell(Env(dir) + "FACET_VERBOSE=1 " + logOnly).out, "");
}

// openal-soft's wave-file output as the sound device: what a run played lands in `wav`.
std::string WaveOutput(const test::TempDir& dir, const std::filesystem::path& wav) {
  std::ofstream(dir / "alsoft.conf") << "[general]\nchannels = mono\nsample-type = int16\n[wave]\nfile = "
                                     << wav.string() << "\n";
  return "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + (dir / "alsoft.conf").string() + "' ";
}

TEST(FacetBinaryTest, SimPlaysNoSound) {
  test::TempDir dir;
  const auto wav = dir / "sim.wav";
  Output sim = Shell(Env(dir) + WaveOutput(dir, wav) + FACET_BINARY " sim --levels 1 --autoplay 2>/dev/null");
  ASSERT_EQ(sim.code, 0);
  EXPECT_FALSE(std::filesystem::exists(wav));  // no sound device was even opened
}

// `./run play` passes no --scene: the window opens on the game's level scene.
TEST(FacetWindowTest, OpensTheLevelSceneUnderXvfb) {
#ifndef FACET_XVFB_RUN
  GTEST_SKIP() << "no xvfb-run on this machine, or a build without the window";
#else
  test::TempDir dir;
  std::string png = (dir / "shot.png").string();
  // Mesa and X keep allocations until exit; they are not ours to find.
  const auto wav = dir / "play.wav";
  std::string command = Env(dir) + WaveOutput(dir, wav) +
                        "ASAN_OPTIONS=detect_leaks=0 " FACET_XVFB_RUN
                        " -a -s '-screen 0 1080x1920x24' " FACET_BINARY
                        " play --verbose --seed 1 --frames 900"
                        " --screenshot '" +
                        png + "' --after 0.5 2>'" + (dir / "log").string() + "'";
  Output run = Shell(command);
  std::string log = Shell("cat '" + (dir / "log").string() + "'").out;
  ASSERT_EQ(run.code, 0) << log;
  EXPECT_NE(log.find("play: scene MainScene"), std::string::npos) << log;
  // The start screen's music came out of the sound device: the file holds more than silence.
  std::ifstream in(wav, std::ios::binary);
  const std::string sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(sound.size(), 44u) << log;
  EXPECT_TRUE(std::any_of(sound.begin() + 44, sound.end(), [](char b) { return b != 0; })) << log;

  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr) << "no readable PNG; log:\n" << log;
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  auto at = [&](int x, int y) { return pixels + (static_cast<std::size_t>(y) * w + x) * 3; };
  auto isWater = [&](int x, int y) {  // blue well above red: the water beside the road
    const unsigned char* p = at(x, y);
    return p[2] > p[0] + 40;
  };
  auto isRoad = [&](int x, int y) {  // the light grey road ahead of the vehicle
    const unsigned char* p = at(x, y);
    return std::abs(p[0] - p[1]) < 16 && std::abs(p[1] - p[2]) < 16 && p[0] > 150;
  };
  // Water on both sides up the picture and the road down its middle: the course, the right way up.
  EXPECT_TRUE(isWater(5, h / 4));
  EXPECT_TRUE(isWater(w - 5, h / 4));
  int road = 0, samples = 0;
  for (int y = h / 4; y < h / 2; y += 8) {
    for (int x = w * 2 / 5; x < w * 3 / 5; x += 8, ++samples) road += isRoad(x, y) ? 1 : 0;
  }
  EXPECT_GT(road, samples * 9 / 10);
  stbi_image_free(pixels);
#endif
}

}  // namespace
}  // namespace facet::app

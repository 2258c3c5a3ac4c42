// How loud a level is, as the player hears it: level 4 (after the autoplayer has played levels 1
// to 3 headless) played by the autoplayer with sound and music on, at the pace of the real mixer
// (openal-soft writing to a wave file, one frame per 1/60 s of mixed sound), from the start
// screen to the next level. It reports the loudest second (RMS, dBFS), the peak, and the RMS of
// the whole level. Takes as long as the level does in real time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchResult.h"
#include "app/AutoPlayer.h"
#include "app/Cli.h"
#include "app/Sim.h"
#include "content/MainScene.h"
#include "platform/World.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/services/Services.h"
#include "platform/services/SqlitePrefs.h"

namespace {

constexpr int kRate = 48000;
constexpr int kLevel = 4;

std::vector<float> ReadWave(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      for (std::size_t i = 0; i < n; ++i) {
        std::int16_t s = 0;
        std::memcpy(&s, bytes.data() + at + 8 + 2 * i, 2);
        out.push_back(static_cast<float>(s) / 32768.0f);
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

double Db(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

// The autoplayer, one frame per 1/60 s of sound mixed.
class PacedPlayer final : public facet::app::Finger {
 public:
  PacedPlayer(facet::OpenAlAudio& audio, facet::app::Finger& inner) : audio_(audio), inner_(inner) {}
  void BeforeFrame(facet::World& world) override {
    const double due = static_cast<double>(frames_++) / 60.0;
    while (audio_.deviceSeconds() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    inner_.BeforeFrame(world);
  }
  void NewLevel() override { inner_.NewLevel(); }

 private:
  facet::OpenAlAudio& audio_;
  facet::app::Finger& inner_;
  long long frames_ = 0;
};

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("facet-soundbench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path wav = dir / "level.wav", prefs = dir / "progress.db";
  std::ofstream(dir / "alsoft.conf") << "[general]\nchannels = mono\nfrequency = " << kRate
                                     << "\nsample-type = int16\ndither = false\n[wave]\nfile = "
                                     << wav.string() << "\n";
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);

  // Levels 1 to 3, headless and silent, to bring the saved progress to level 4.
  std::ostringstream skipped, errors;
  facet::app::RunCli({"sim", "--levels", std::to_string(kLevel - 1), "--autoplay", "--prefs", prefs.string()},
                     skipped, errors);

  int code = 1;
  {
    facet::Services services = facet::Services::ForTests(1);
    services.prefs = facet::SqlitePrefs::Open(prefs);
    std::unique_ptr<facet::OpenAlAudio> audio = facet::OpenAlAudio::Open();
    if (!audio) {
      std::fprintf(stderr, "SoundBench: openal-soft's wave output did not open\n");
      fs::remove_all(dir);
      return 1;
    }
    facet::OpenAlAudio& device = *audio;
    services.audio = std::move(audio);
    facet::World world(&services);
    facet::RegisterMainScene(world);
    world.LoadSceneNow(facet::kMainScene);
    facet::app::AutoPlayer autoplayer(true);
    PacedPlayer player(device, autoplayer);
    std::ostringstream line;
    code = facet::app::PlayLevels(world, {.levels = 1, .autoplay = true}, player, line, errors);
    std::printf("level %d played: %s", kLevel, line.str().c_str());
    services.audio.reset();  // closes the device, which completes the file
  }
  const std::vector<float> s = ReadWave(wav);
  fs::remove_all(dir);
  if (code != 0 || s.size() < static_cast<std::size_t>(kRate)) {
    std::fprintf(stderr, "SoundBench: the level did not play (%s)\n", errors.str().c_str());
    return 1;
  }

  // The loudest second, sliding by a tenth of a second.
  double loudest = 0, loudestAt = 0, total = 0;
  float peak = 0;
  for (float v : s) {
    total += static_cast<double>(v) * v;
    peak = std::max(peak, std::abs(v));
  }
  for (std::size_t at = 0; at + kRate <= s.size(); at += kRate / 10) {
    double sum = 0;
    for (std::size_t i = at; i < at + kRate; ++i) sum += static_cast<double>(s[i]) * s[i];
    if (sum > loudest) {
      loudest = sum;
      loudestAt = static_cast<double>(at) / kRate;
    }
  }
  std::printf("%.1f s of sound; the loudest second starts at %.1f s\n", static_cast<double>(s.size()) / kRate,
              loudestAt);
  bool met = facet::bench::Result("sound: loudest second of level 4", Db(std::sqrt(loudest / kRate)), "dBFS",
                                  facet::bench::Goal::AtMost, -12);
  met =
      facet::bench::Result("sound: peak of level 4", Db(peak), "dBFS", facet::bench::Goal::AtMost, -1) && met;
  facet::bench::Result("sound: whole of level 4", Db(std::sqrt(total / static_cast<double>(s.size()))),
                       "dBFS");
  return met ? 0 : 1;
}

// What actually comes out of the real mixer: openal-soft's wave-file output (its "wave" driver,
// chosen for this process before OpenAL's first use) records everything a scripted level plays,
// and the test reads the file back. The level runs at the pace of the sound device, one frame
// per 1/60 s of mixed sound, so a frame's place in the file is known.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "combat/ShootingScript.h"
#include "combat/SingleDoorScript.h"
#include "content/Layers.h"
#include "level/Keys.h"
#include "platform/audio/OpenAlAudio.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

constexpr int kRate = 48000;
constexpr double kFrame = 1.0 / 60.0;

// The wave file this process's OpenAL writes to, set up on first use. OpenAL reads its settings
// once per process, so the folder stays until the process ends.
struct WaveFolder {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("facet-heard-" + std::to_string(getpid()));
  std::filesystem::path wav = dir / "out.wav";
  WaveFolder() {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "alsoft.conf")
        << "[general]\nchannels = mono\nfrequency = " << kRate
        << "\nsample-type = int16\ndither = false\nperiod_size = 256\n[wave]\nfile = " << wav.string()
        << "\n";
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  }
  ~WaveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::filesystem::path& WaveFile() {
  static const WaveFolder folder;
  return folder.wav;
}

// The samples of a 16-bit mono wave file, -1..1; empty when it cannot be read.
std::vector<float> ReadWave(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return out;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      out.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        std::int16_t s = 0;
        std::memcpy(&s, bytes.data() + at + 8 + 2 * i, 2);
        out[i] = static_cast<float>(s) / 32768.0f;
      }
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float peak = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

double Db(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

class HeardOutputTest : public RunFixture {
 protected:
  OpenAlAudio* audio = nullptr;
  std::vector<double> frameClock;  // the device's clock as each paced frame began
  std::vector<double> frameEnd;    // and as it ended
  std::vector<float> heard;

  void SetUp() override {
    WaveFile();
    std::unique_ptr<OpenAlAudio> device = OpenAlAudio::Open();
    ASSERT_NE(device, nullptr) << "openal-soft's wave output did not open";
    ASSERT_GE(device->deviceSeconds(), 0) << "the device cannot tell its clock";
    audio = device.get();
    world.services().audio = std::move(device);
    keys::MusicOn.Set(prefs(), 2);  // effects alone
  }
  void TearDown() override {
    RunFixture::TearDown();
    std::error_code ignored;
    std::filesystem::remove(WaveFile(), ignored);
  }

  // Steps frames at the device's pace: frame k begins once k/60 s of sound has been mixed.
  void PacedStep(int frames) {
    for (int i = 0; i < frames; ++i) {
      const double due = static_cast<double>(frameClock.size()) * kFrame;
      while (audio->deviceSeconds() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      frameClock.push_back(audio->deviceSeconds());
      Step();
      frameEnd.push_back(audio->deviceSeconds());
    }
  }
  // Closes the device, which completes the file, and reads it.
  void Listen() {
    audio = nullptr;
    world.services().audio = std::make_unique<NullAudio>();
    heard = ReadWave(WaveFile());
    ASSERT_FALSE(heard.empty()) << WaveFile();
  }
  std::size_t SampleAt(double seconds) const {
    return static_cast<std::size_t>(std::max(0.0, seconds) * kRate);
  }
  void TapStart() {
    GameObject* start = gm().startCanvas->FindChild(content::kStartButton);
    Vec2 at = start->GetComponent<UiRect>()->ScreenRect().center();
    world.input().QueuePointerDown(at);
    PacedStep(1);
    world.input().QueuePointerUp(at);
    PacedStep(1);
  }
  void HoldFire() {
    if (ShootingScript::instance) ShootingScript::instance->fireRate = 0;
  }
};

TEST_F(HeardOutputTest, AGateHitIsABurstWithinAFrameOfTheHit) {
  course = [](World& w) {
    auto& door = *w.Spawn(content::DoorTemplate(), {0, 0, 12}).GetComponent<SingleDoorScript>();
    door.amount = 6;
    // Deep under the road, where no diamond touches it, a no-press layer keeps the prints off
    // (the stack's ray finds it): the gate is all there is to hear.
    GameObject& quiet = w.CreateObject("QuietRoad");
    quiet.SetLayer(layers::kBasilamaz);
    quiet.SetPosition({0, -20, 50});
    quiet.AddComponent<BoxCollider>(Vec3{20, 1, 200}).SetTrigger(true);
  };
  Load();
  HoldFire();
  PacedStep(6);
  TapStart();
  const double tapped = frameClock.back();
  SingleDoorScript* door = world.Find<SingleDoorScript>();
  std::size_t hitFrame = 0;
  for (int f = 0; f < 5 * 60 && !hitFrame; ++f) {
    const float before = door->amount;
    PacedStep(1);
    if (door->amount != before) hitFrame = frameClock.size() - 1;
  }
  ASSERT_NE(hitFrame, 0u) << "the stack never hit the gate";
  PacedStep(20);
  const double hit = frameClock[hitFrame];
  Listen();

  // Quiet from after the start tap's click up to the hit...
  EXPECT_LT(Peak(heard, SampleAt(tapped + 0.15), SampleAt(hit)), 0.003f);
  // ...then the burst: it starts within one frame of the hit and is plainly heard.
  std::size_t onset = SampleAt(hit);
  while (onset < heard.size() && std::abs(heard[onset]) < 0.01f) ++onset;
  ASSERT_LT(onset, heard.size()) << "nothing after the hit";
  const double late = static_cast<double>(onset) / kRate - hit;
  EXPECT_GE(late, -0.002);
  // Within a frame; on a machine so busy that the frame itself ran longer, as it ended (plus one
  // mixing period of 256 samples).
  const double allowed = std::max(kFrame, frameEnd[hitFrame] - hit + 256.0 / kRate);
  EXPECT_LE(late, allowed) << "the burst came " << late * 1000 << " ms after the hit's frame began";
  EXPECT_GT(Peak(heard, onset, onset + SampleAt(0.05)), 0.1f);
}

TEST_F(HeardOutputTest, SoundOffIsSilence) {
  keys::SoundOn.Set(prefs(), 2);
  course = [](World& w) {
    for (float z : {10.0f, 20.0f}) w.Spawn(content::DoorTemplate(), {0, 0, z});
  };
  Load();
  stack().AddDiamond(7, nullptr, false);
  PacedStep(6);
  TapStart();
  PacedStep(90);  // prints, shots and gate hits, all unheard
  EXPECT_GT(Prints().size(), 10u);
  Listen();
  EXPECT_GT(heard.size(), SampleAt(1.5));
  EXPECT_EQ(Peak(heard, 0, heard.size()), 0.0f);
}

TEST_F(HeardOutputTest, AFullStacksPrintsStaySoft) {
  Load();
  HoldFire();
  stack().AddDiamond(static_cast<int>(stack().diamondsInside.size()), nullptr, false);
  TapStart();
  const double from = frameClock.back() + 0.1;
  const std::size_t printsBefore = Prints().size();
  PacedStep(120);
  const double to = frameClock.back();
  const double pressed = static_cast<double>(Prints().size() - printsBefore) / (to - from);
  Listen();

  // The loudest 100 ms, and the whole stretch: a texture, not noise, but heard.
  double loudest = 0, total = 0;
  const std::size_t window = SampleAt(0.1);
  for (std::size_t at = SampleAt(from); at + window <= SampleAt(to); at += window / 2) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i) sum += heard[i] * heard[i];
    loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(window)));
  }
  for (std::size_t i = SampleAt(from); i < SampleAt(to); ++i) total += heard[i] * heard[i];
  const double rms = std::sqrt(total / static_cast<double>(SampleAt(to) - SampleAt(from)));
  RecordProperty("PrintsPerSecond", std::to_string(pressed));
  RecordProperty("LoudestDbfs", std::to_string(Db(loudest)));
  EXPECT_GT(pressed, 100) << "not a full stack";
  EXPECT_LT(Db(loudest), -18) << pressed << " prints a second";
  EXPECT_LT(Peak(heard, SampleAt(from), SampleAt(to)), 0.5f);
  EXPECT_GT(Db(rms), -50) << "the prints are not heard at all";
}

}  // namespace
}  // namespace facet::test

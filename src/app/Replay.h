// A recorded run, to be played again exactly: `facet play --record FILE`, `facet sim --autoplay
// --record FILE`, and `facet sim --replay FILE`.
//
// The game steps in fixed 1/60 s frames everywhere, the window included (it runs as many fixed
// steps as real time calls for), and the world reads no clock. So a run is decided by its seed,
// the remote values, the progress it started from and the input samples handed to the world
// before each frame; a replay holds those and nothing of the real frame times.
//
// The file is one JSON object:
//   {"format": "facet-replay-1",
//    "made_by": "sim",                   or "play"
//    "scene": "MainScene",
//    "seed": 5,
//    "reseed": false,                    play seeds its random source again after its services
//    "remote_config": {...},             the remote document in force, key -> value
//    "progress": {"Level": 3, "Power": 1.1},   every saved key as the scene loaded; an int is
//                                        written without a decimal point, a float with one
//    "sim": {"levels": 2, "frames_per_level": 14400, "autoplay": true, "ads": "finished",
//            "multiplier": "never", "upgrades": false, "skill": "good"},   (made by sim only)
//    "frames": 3456,                     frames the run lasted
//    "end_hash": "0123456789abcdef",     the state hash after the last frame (Cli's StateHash)
//    "input": [{"frame": 0, "samples": [["down", 270, 288], ["move", 280.5, 288]]}, ...]}
// A sample is ["down"|"move"|"up", x, y] in screen pixels from the bottom left, ["key", "R"], or
// ["screen", width, height]; it is queued before the frame with that number (frames count from 0
// when the scene loads), in the order listed. Only frames with samples are listed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sim.h"
#include "platform/Records.h"
#include "platform/services/PrefsStore.h"
#include "platform/window/InputFeed.h"

namespace facet::app {

inline constexpr std::string_view kReplayFormat = "facet-replay-1";

struct ReplayFrame {
  std::uint64_t frame = 0;
  std::vector<window::InputSample> samples;

  bool operator==(const ReplayFrame&) const = default;
};

struct Replay {
  std::string madeBy = "sim";  // "sim" or "play"
  std::string scene;
  std::uint64_t seed = 1;
  bool reseed = false;
  Json remoteConfig = Json::object();
  PrefValues progress;
  SimOptions sim;  // made by sim: levels, framesPerLevel, autoplay, ads, multiplier, upgrades, skill
  std::uint64_t frames = 0;
  std::string endHash;
  std::vector<ReplayFrame> input;
};

std::string ReplayText(const Replay& replay);
// Nothing, and what is wrong in `error`, for text that is not a replay this build can play.
std::optional<Replay> ParseReplay(std::string_view text, std::string* error);
bool SaveReplay(const Replay& replay, const std::filesystem::path& file, std::string* error);
std::optional<Replay> LoadReplay(const std::filesystem::path& file, std::string* error);

// Collects what an InputFeed queues, frame by frame.
class ReplayRecorder {
 public:
  window::InputFeed::Listener Listener() {
    return [this](std::uint64_t frame, const window::InputSample& s) { Add(frame, s); };
  }
  void Add(std::uint64_t frame, const window::InputSample& sample);
  const std::vector<ReplayFrame>& frames() const { return frames_; }

 private:
  std::vector<ReplayFrame> frames_;
};

// Queues the recorded samples of each frame before it runs.
class ReplayFinger : public Finger {
 public:
  explicit ReplayFinger(const std::vector<ReplayFrame>& input) : input_(&input) {}
  void BeforeFrame(World& world) override;

 private:
  const std::vector<ReplayFrame>* input_;
  std::size_t next_ = 0;
};

}  // namespace facet::app

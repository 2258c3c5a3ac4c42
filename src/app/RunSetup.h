// What play and sim set up alike before their first frame: the options both verbs take, the
// remote document given by --config, the fetch's HTTP settings, and a recording written at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "content/MainScene.h"
#include "platform/JsonFwd.h"
#include "platform/services/HttpGet.h"

namespace facet {
struct Services;
class World;
}  // namespace facet

namespace facet::app {

class ReplayRecorder;
struct Replay;

// The flags play and sim share.
struct RunOptions {
  std::optional<std::uint64_t> seed;  // none: the verb's default
  std::string prefs;
  std::string config;
  std::string remote;     // after TakeLiveAddress: the flag's, else data/live.json's; empty: none
  std::string analytics;  // the collector: the flag's (and for play, else data/live.json's)
  std::string caFile;
  std::string scene = kMainScene;
};

// How the remote document is fetched: the refresh's time-out, and the extra authority to trust.
HttpOptions RemoteHttp(const RunOptions& o);

// A --config document stands in for the remote one. It is not cached: a developer's override
// must not outlive the run. `text` gets the document taken, for a replay to carry.
bool UseConfigFile(Services& services, const std::string& config, std::ostream& err,
                   std::string* text = nullptr);

// The remote values in force as a replay keeps them: the document they were taken from.
Json RemoteDocument(const std::string& text);

// Ends a recording with the world's final frame and state and the input heard, and writes it.
bool SaveRecording(Replay& recording, const ReplayRecorder& recorder, const World& world,
                   const std::string& file, std::string_view verb, std::ostream& err);

}  // namespace facet::app

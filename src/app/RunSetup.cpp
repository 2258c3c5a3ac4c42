/*
 * Prepares a run from its options and closes its recording. UseConfigFile turns a document on disk
 * into the remote configuration and can hand back its text, RemoteDocument turns such a text into
 * JSON, and SaveRecording completes a Replay from the world and the recorder before writing it.
 */
#include "app/RunSetup.h"

#include <memory>
#include <ostream>
#include <utility>

#include "app/Replay.h"
#include "app/StateHash.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/World.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/Services.h"

namespace facet::app {

HttpOptions RemoteHttp(const RunOptions& o) {
  return {.timeout = RemoteConfig::kRefreshTimeout, .caFile = o.caFile};
}

bool UseConfigFile(Services& services, const std::string& config, std::ostream& err, std::string* text) {
  if (config.empty()) return true;
  // The service is replaced before the document is read, so a failed call still leaves a new
  // RemoteConfig in services; text is written only on success.
  services.remoteConfig = std::make_unique<RemoteConfig>();
  std::optional<std::string> document = ReadWholeFile(config);
  if (document && services.remoteConfig->LoadDocument(*document, config)) {
    if (text) *text = std::move(*document);
    return true;
  }
  if (!document || document->empty()) log::Error("remote config: cannot read {}", config);
  err << "facet: cannot use the remote configuration in " << config << " (see the log above)\n";
  return false;
}

Json RemoteDocument(const std::string& text) {
  // Empty text, a parse failure and a non-object such as [1] all give {}.
  std::optional<Json> doc = text.empty() ? std::nullopt : ParseJson(text);
  return doc && doc->is_object() ? *doc : Json::object();
}

bool SaveRecording(Replay& recording, const ReplayRecorder& recorder, const World& world,
                   const std::string& file, std::string_view verb, std::ostream& err) {
  recording.frames = world.time().frame;
  recording.endHash = StateHash(world);
  recording.input = recorder.frames();
  std::string error;
  if (SaveReplay(recording, file, &error)) return true;
  err << "facet " << verb << ": --record: " << error << "\n";
  return false;
}

}  // namespace facet::app

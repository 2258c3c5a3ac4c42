// Tuning values from the publisher's side, by key, each read with the caller's default.
//
// The values come from one JSON document: an object of key -> value. A value is a string, a
// number or a boolean; a nested object or list is kept as its JSON text, so a tuning record can
// be sent either as a JSON string or inline. A null counts as no value. Numbers are read as
// floats, so one beyond float range (1e39) makes the document invalid.
//
// At start the game reads the last good document from the cache file (remote-config.json in the
// data folder) and, when an address is configured, fetches a fresh one with a short time-out:
// the window in the background (StartRefresh; a good one is cached as it arrives, and the next
// level built takes it, TakeFetched), the
// headless run before its first level (Refresh), so that the run can be repeated. The browser
// keeps its cache in the page's storage and fetches through the page (StartRefresh too).
// Every document, whatever brought it, passes CheckDocument before anything of it is used: one
// that fails is rejected whole and logged, and the values in place stay; an accepted one (other
// than the cache itself) becomes the new cache. A cache that fails the check is damaged: it is
// set aside as "<cache>.damaged-<time>" with a message, and the shipped defaults serve.
// Reads are plain lookups: they never wait and may run every frame.
//
// Reading a value as a type:
//   Get       a string as it is; a number, boolean, object or list as its JSON text.
//   GetInt    an integral number (12, 12.0) or a string holding one ("12"); else the default.
//   GetFloat  a number or a string holding one ("0.4"); else the default.
// A value that cannot be read as the asked type gives the default and a warning, once per key.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JsonFwd.h"
#include "platform/services/HttpGet.h"

namespace facet {

// Where the last good document waits between starts: a file in the data folder on the desktop
// (FileDocumentCache), the browser's storage on the web.
class DocumentCache {
 public:
  virtual ~DocumentCache() = default;
  // The cached text; nothing when there is none (a first start).
  virtual std::optional<std::string> Read() const = 0;
  // Replaces the cached text whole, or leaves the old one whole; false, logged, when it cannot.
  virtual bool Write(std::string_view text) const = 0;
  // Moves a damaged copy out of the way of every later start: what it became ("kept it as X"),
  // or why it could not be moved.
  virtual std::string SetAside() const = 0;
  // The cache in log lines ("the cached copy remote-config.json").
  virtual std::string Name() const = 0;
};

// The cache as a file: written beside and renamed over, set aside as "<file>.damaged-<time>".
class FileDocumentCache final : public DocumentCache {
 public:
  explicit FileDocumentCache(std::filesystem::path file) : file_(std::move(file)) {}
  std::optional<std::string> Read() const override;
  bool Write(std::string_view text) const override;
  std::string SetAside() const override;
  std::string Name() const override { return file_.string(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

// A key the game reads, with the type its reader takes.
struct RemoteKey {
  enum class Kind { Int, Float, Record };
  std::string name;
  Kind kind = Kind::Float;
  // For a record: whether a text reads as the record, with the reason in `error` when not.
  std::function<bool(std::string_view text, std::string* error)> reads;
};

class RemoteConfig {
 public:
  static constexpr std::chrono::milliseconds kRefreshTimeout{1500};
  // Bounds of a document: a real one is a few dozen keys and a few kilobytes.
  static constexpr JsonLimits kLimits{.maxBytes = std::size_t{1} << 20, .maxDepth = 8, .maxEntries = 4096};
  static constexpr std::size_t kMaxKeys = 1024;

  // The one check every document passes before it is applied or becomes the cache, whatever
  // brought it (the cache file, a fetch, a --config file, a replay): within kLimits, a JSON
  // object of at most kMaxKeys keys, and each known key (SetKnownKeys) of the type its reader
  // takes: an integer, a number, or text or an object that reads as its record. Returns the
  // document, or nothing with the reason in `error`.
  static std::optional<Json> CheckDocument(std::string_view text, std::string* error);
  // The keys the game reads and their types, for CheckDocument; the game sets them once at start.
  static void SetKnownKeys(std::vector<RemoteKey> keys);

  RemoteConfig();                                          // no cache: for tests and headless runs
  explicit RemoteConfig(std::filesystem::path cacheFile);  // a FileDocumentCache
  explicit RemoteConfig(std::unique_ptr<DocumentCache> cache);
  ~RemoteConfig();  // waits for a background fetch still running: at most its time-out
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  std::string Get(std::string_view key, std::string_view fallback) const;
  int GetInt(std::string_view key, int fallback) const;
  float GetFloat(std::string_view key, float fallback) const;
  // GetFloat of a value that must lie in [min, max]: one outside gives the default and a warning,
  // once per key.
  float GetFloat(std::string_view key, float fallback, float min, float max) const;
  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  std::size_t size() const { return values_.size(); }
  // The values in force, key -> Get's text, for a page's or a tool's view of them.
  std::map<std::string, std::string> Values() const;

  // Takes every value from `text`, replacing all earlier ones, and caches it. `source` names the
  // document in log lines. False, with the values unchanged, when the document is rejected.
  bool LoadDocument(std::string_view text, std::string_view source = "the document");
  // LoadDocument with the text of a file (a --config file, say).
  bool LoadFile(const std::filesystem::path& file);
  // Takes the values of the cached document. A missing cache is normal; one that fails the check
  // is logged and set aside. False when no values came from it.
  bool LoadCache();
  // Fetches the document at `address` (see HttpGet for the addresses allowed) and loads it,
  // waiting at most the time-out. False, with the values unchanged and a warning logged, when it
  // cannot be fetched or is rejected. `fetched` gets the document taken.
  bool Refresh(std::string_view address, const HttpOptions& http = {.timeout = kRefreshTimeout},
               std::string* fetched = nullptr);
  // Starts fetching the document at `address` on a thread of its own and returns at once; the
  // values in place stay until TakeFetched. One fetch at a time: a second start while one runs
  // is ignored.
  void StartRefresh(std::string address, HttpOptions http = {.timeout = kRefreshTimeout});
  // Once per frame (Services::Pump): a background fetch that has finished is checked, and a good
  // document becomes the cache at once; the values in place stay until TakeFetched. A bad or
  // failed one is logged and dropped.
  void Pump();
  // Where a level is built (never mid-level): when a background fetch has brought a good
  // document, takes its values. True when new values were taken.
  bool TakeFetched();
  // Whether a background fetch has not finished yet.
  bool Fetching() const;
  // Whether a background fetch has not finished, or has but its answer waits for the next Pump
  // (it is then neither checked nor cached yet).
  bool Unsettled() const;

  // The cache's file; empty when the cache is none or not a file.
  const std::filesystem::path& cacheFile() const;

 private:
  // One value, with its readings as each type worked out when it was loaded.
  struct Value {
    std::string text;
    std::optional<int> asInt;
    std::optional<float> asFloat;
  };

  // Checks and takes a document; does not touch the cache.
  bool Apply(std::string_view text, std::string_view source);
  // The document in `text` when it passes CheckDocument; else nothing, with the rejection logged.
  std::optional<Json> Checked(std::string_view text, std::string_view source) const;
  // Takes the values of a checked document.
  void Take(const Json& document, std::string_view source);
  void WarnOnce(std::string_view key, std::string_view type) const;

  struct Fetch;

  std::map<std::string, Value, std::less<>> values_;
  std::unique_ptr<DocumentCache> cache_;
  std::unique_ptr<Fetch> fetch_;
  mutable std::set<std::string, std::less<>> warnedKeys_;
};

}  // namespace facet

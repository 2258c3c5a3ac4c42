/*
 * Holds the values of one remote JSON document and answers lookups by key as text, integer or
 * float, with the caller's fallback for a missing key. A document may come from text, a file, the
 * cache, a blocking request or a background one, and each passes CheckDocument before Take swaps
 * in the whole set. The background path has two steps: Pump checks and caches the answer, and
 * TakeFetched puts it in force, so the caller chooses when values change. A rejected document
 * leaves the values in place as they were.
 */
#include "platform/services/RemoteConfig.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/services/HttpGet.h"

namespace facet {

namespace {

// Fills in the number readings of a JSON number. Floats only count when finite, ints only when
// integral and inside int's range.
void ReadNumber(const Json& number, std::optional<int>& asInt, std::optional<float>& asFloat) {
  // Unsigned comes first because is_number_integer() is true for unsigned numbers too, and a huge
  // one would not fit the signed 64-bit read below. 3000000000 is beyond int, so it gets only a
  // float reading.
  if (number.is_number_unsigned()) {
    if (number.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) asInt = number.get<int>();
    asFloat = number.get<float>();
  } else if (number.is_number_integer()) {
    std::int64_t value = number.get<std::int64_t>();
    if (value >= INT_MIN && value <= INT_MAX) asInt = static_cast<int>(value);
    asFloat = number.get<float>();
  } else if (float value = number.get<float>(); std::isfinite(value)) {
    asFloat = value;
    // A whole number written as a float also reads as an int: 1e3 gives 1000, while 2.5 gives only
    // a float. The upper bound is strict because 2147483648 does not fit an int.
    if (std::trunc(value) == value && value >= -2147483648.0f && value < 2147483648.0f) {
      asInt = static_cast<int>(value);
    }
  }
}

// A value's text together with its number readings; an empty optional means it cannot be read as
// that kind.
struct Readings {
  std::string text;
  std::optional<int> asInt;
  std::optional<float> asFloat;
};

// What a document's value gives Get, GetInt and GetFloat.
Readings Read(const Json& json) {
  Readings r;
  if (json.is_string()) {
    // Taken as it is, without the quotes a JSON dump would put around it.
    r.text = json.get<std::string>();
    // A number sent as text: exactly the JSON number syntax, so "12" counts and "12px" not.
    if (std::optional<Json> number = ParseJson(r.text); number && number->is_number()) {
      ReadNumber(*number, r.asInt, r.asFloat);
    }
  } else if (json.is_number()) {
    ReadNumber(json, r.asInt, r.asFloat);
    r.text = DumpJson(json);
  } else {
    r.text = DumpJson(json);  // booleans, and records sent inline
  }
  return r;
}

// One list shared by every RemoteConfig, returned by reference so that SetKnownKeys can replace
// it. Being local to the function, it is built on first use.
std::vector<RemoteKey>& KnownKeys() {
  static std::vector<RemoteKey> keys;
  return keys;
}

}  // namespace

std::optional<std::string> FileDocumentCache::Read() const { return ReadWholeFile(file_); }

bool FileDocumentCache::Write(std::string_view text) const {
  // Write beside, then rename over: a crash mid-write leaves the old cache whole.
  std::filesystem::path temporary = file_.string() + ".tmp";
  std::error_code error;
  // A failure here needs no test of its own: without the directory the file cannot open, and the
  // flush below reports that.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers both,
    // along with bytes still buffered. The enclosing block closes the file before the rename.
    if (!out.flush()) {
      log::Warn("remote config: cannot write the cache {}", temporary.string());
      return false;
    }
  }
  // Both names are in the same directory, so the rename stays within one file system and swaps the
  // file in one step.
  std::filesystem::rename(temporary, file_, error);
  if (error) {
    log::Warn("remote config: cannot replace the cache {}: {}", file_.string(), error.message());
    return false;
  }
  return true;
}

// Renames the cache to its own name plus ".damaged-" and the local time, and returns words for the
// caller's log line, whether or not the move worked.
std::string FileDocumentCache::SetAside() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::error_code error;
  std::filesystem::path target = file_.string() + ".damaged-" + stamp;
  // Two copies set aside within one second would share a name, and the rename would overwrite the
  // first; the later one gets "-2", then "-3". If the check itself fails, exists() gives false and
  // the loop ends.
  for (int n = 2; std::filesystem::exists(target, error); ++n) {
    target = file_.string() + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  std::filesystem::rename(file_, target, error);
  return error ? "it cannot be moved aside" : "kept it as " + target.string();
}

std::string RemoteConfig::Get(std::string_view key, std::string_view fallback) const {
  auto found = values_.find(key);
  return found == values_.end() ? std::string(fallback) : found->second.text;
}

int RemoteConfig::GetInt(std::string_view key, int fallback) const {
  auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  // A key that is present but has no integer reading, such as 2.5 or "12px", falls through to the
  // warning and the fallback.
  if (found->second.asInt) return *found->second.asInt;
  WarnOnce(key, "an integer");
  return fallback;
}

float RemoteConfig::GetFloat(std::string_view key, float fallback) const {
  auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  if (found->second.asFloat) return *found->second.asFloat;
  WarnOnce(key, "a number");
  return fallback;
}

float RemoteConfig::GetFloat(std::string_view key, float fallback, float min, float max) const {
  float value = GetFloat(key, fallback);
  if (value >= min && value <= max) return value;
  WarnOnce(key, fmt::format("a number from {} to {}", min, max));
  return fallback;
}

void RemoteConfig::WarnOnce(std::string_view key, std::string_view type) const {
  // The insert reports false for a key already warned about, so a lookup made every frame logs
  // once. Take empties the set, and a new document can warn again.
  if (!warnedKeys_.insert(std::string(key)).second) return;
  log::Warn("remote config: \"{}\" = {} is not {}; using the default", key, values_.find(key)->second.text,
            type);
}

void RemoteConfig::SetKnownKeys(std::vector<RemoteKey> keys) { KnownKeys() = std::move(keys); }

// Parses the text within the limits, then tests the known keys against their kinds; the first
// misfit rejects the whole document. Keys that are not on the known list pass untested. `error`
// may be null and is written only on failure.
std::optional<Json> RemoteConfig::CheckDocument(std::string_view text, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<Json> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  std::string parseError;
  std::optional<Json> document = ParseJson(text, &parseError, kLimits);
  if (!document) return fail(std::move(parseError));
  if (!document->is_object()) return fail("it is not an object of key -> value");
  if (document->size() > kMaxKeys) {
    return fail(fmt::format("{} keys, more than the {} a document may have", document->size(), kMaxKeys));
  }
  for (const RemoteKey& known : KnownKeys()) {
    auto found = document->find(known.name);
    // A missing or null key is no fault: Take skips nulls too, so lookups give the fallback.
    if (found == document->end() || found->is_null()) continue;
    Readings value = Read(*found);
    std::string why;
    switch (known.kind) {
      case RemoteKey::Kind::Int:
        if (!value.asInt) why = "not an integer";
        break;
      case RemoteKey::Kind::Float:
        if (!value.asFloat) why = "not a number";
        break;
      case RemoteKey::Kind::Record:
        // A record may be sent as a string holding its text or as an inline object; Read turns
        // either into the text that `reads` gets. Without a `reads` function only the JSON type is
        // tested.
        if (!found->is_string() && !found->is_object()) {
          why = "not a record";
        } else if (known.reads && !known.reads(value.text, &why)) {
          why = "not its record: " + why;
        }
        break;
    }
    if (!why.empty()) {
      // Keeps the message short: a value of 41 characters or more is cut to 37 plus three dots, 40
      // in all.
      std::string shown = value.text.size() > 40 ? value.text.substr(0, 37) + "..." : value.text;
      return fail(fmt::format("\"{}\" = {} is {}", known.name, shown, why));
    }
  }
  return document;
}

std::map<std::string, std::string> RemoteConfig::Values() const {
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : values_) values[key] = value.text;
  return values;
}

// The cache is written only after the document was accepted. A failed write does not change the
// result, since the values are already in force.
bool RemoteConfig::LoadDocument(std::string_view text, std::string_view source) {
  if (!Apply(text, source)) return false;
  if (cache_) cache_->Write(text);
  return true;
}

bool RemoteConfig::LoadFile(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadWholeFile(file);
  if (!text) {
    log::Error("remote config: cannot read {}", file.string());
    return false;
  }
  // Going through LoadDocument means that a file that is accepted also replaces the cached copy.
  return LoadDocument(*text, file.string());
}

bool RemoteConfig::LoadCache() {
  if (!cache_) return false;
  std::optional<std::string> text = cache_->Read();
  if (!text) return false;  // first start, or never fetched: the shipped defaults serve
  std::string error;
  if (!CheckDocument(*text, &error)) {
    // Only a checked document is ever cached: this one was damaged where it was kept. Kept for
    // a look, out of the way of every later start.
    log::Error("remote config: the cached copy {} is damaged ({}); {}; the shipped defaults serve",
               cache_->Name(), error, cache_->SetAside());
    return false;
  }
  // Apply rather than LoadDocument, which would write the text just read back to the cache.
  return Apply(*text, "the cached copy " + cache_->Name());
}

const std::filesystem::path& RemoteConfig::cacheFile() const {
  // The function returns a reference, so the empty path needs a lasting object. It serves for a
  // cache of another kind and, as dynamic_cast of null gives null, for no cache at all.
  static const std::filesystem::path none;
  const auto* file = dynamic_cast<const FileDocumentCache*>(cache_.get());
  return file ? file->file() : none;
}

// One background fetch. It starts unsettled; Pump settles it once the request is done, and
// `document` stays empty if the answer failed or was rejected.
struct RemoteConfig::Fetch {
  std::string address;
  std::unique_ptr<HttpRequest> request;
  bool settled = false;          // the answer was looked at
  std::optional<Json> document;  // what it brought, checked and cached
};

// The constructors and the destructor stand below Fetch because destroying a unique_ptr needs the
// complete type.
RemoteConfig::RemoteConfig() = default;
RemoteConfig::RemoteConfig(std::filesystem::path cacheFile) {
  // An empty path leaves `cache_` null: LoadCache then returns false and accepted documents are
  // not kept.
  if (!cacheFile.empty()) cache_ = std::make_unique<FileDocumentCache>(std::move(cacheFile));
}
RemoteConfig::RemoteConfig(std::unique_ptr<DocumentCache> cache) : cache_(std::move(cache)) {}
RemoteConfig::~RemoteConfig() = default;  // the request ends as HttpRequest says

namespace {

// What stays in force when a document is not taken, for the log.
std::string WhatStays(std::size_t inPlace) {
  // Words the log by count: 1 gives "the 1 remote value in place stays", 3 gives "the 3 remote
  // values in place stay".
  if (inPlace == 0) return "the shipped defaults stay in force";
  return fmt::format("the {} remote value{} in place stay{}", inPlace, inPlace == 1 ? "" : "s",
                     inPlace == 1 ? "s" : "");
}

bool Answered(const HttpResponse& response, std::string_view address, std::size_t inPlace) {
  // Only status 200 counts as an answer. Any other, even another 2xx, is logged and changes no
  // values.
  if (response.error.empty() && response.status == 200) return true;
  log::Warn("remote config: no refresh from {} ({}); {}", address,
            response.error.empty() ? "status " + std::to_string(response.status) : response.error,
            WhatStays(inPlace));
  return false;
}

}  // namespace

// Blocks until the request ends. `fetched` may be null, and is written only when the document was
// accepted.
bool RemoteConfig::Refresh(std::string_view address, const HttpOptions& http, std::string* fetched) {
  HttpResponse response = HttpGet(address, http);
  if (!Answered(response, address, values_.size())) return false;
  if (!LoadDocument(response.body, address)) return false;
  if (fetched) *fetched = std::move(response.body);
  return true;
}

void RemoteConfig::StartRefresh(std::string address, HttpOptions http) {
  // A call during a running fetch is ignored. Once that request is done, a new call replaces it,
  // along with any document not yet taken.
  if (Fetching()) return;
  log::Info("remote config: fetching {} in the background", address);
  fetch_ = std::make_unique<Fetch>();
  // The address is copied into the request here and moved only afterwards; the other order would
  // fetch an emptied string.
  fetch_->request = StartHttpGet(address, std::move(http));
  fetch_->address = std::move(address);
}

bool RemoteConfig::Fetching() const { return fetch_ && !fetch_->request->Done(); }

// Unlike Fetching, this stays true after the request is done, until Pump has looked at the answer.
bool RemoteConfig::Unsettled() const { return fetch_ && !fetch_->settled; }

// Can be called every frame: it returns at once while the request runs or after its answer was
// handled. It leaves the values in force alone.
void RemoteConfig::Pump() {
  if (!fetch_ || fetch_->settled || !fetch_->request->Done()) return;
  // Set before the checks, so a failed or rejected answer also counts as handled; Take moves the
  // response out and must not run twice.
  fetch_->settled = true;
  HttpResponse response = fetch_->request->Take();
  if (!Answered(response, fetch_->address, values_.size())) return;
  std::optional<Json> document = Checked(response.body, fetch_->address);
  if (!document) return;
  // Kept at once, so that a game closed before its next level still starts with it next time.
  if (cache_) cache_->Write(response.body);
  fetch_->document = std::move(document);
}

bool RemoteConfig::TakeFetched() {
  // Picks up an answer that arrived since the last Pump.
  Pump();
  if (!fetch_ || !fetch_->settled) return false;
  // Moving the fetch out uses it up whatever it brought, so a failed one gives false here once and
  // a new refresh can start.
  std::unique_ptr<Fetch> fetch = std::move(fetch_);
  if (!fetch->document) return false;
  Take(*fetch->document, fetch->address);
  return true;
}

// Adds the log line to CheckDocument: the source, the reason and what stays in force.
std::optional<Json> RemoteConfig::Checked(std::string_view text, std::string_view source) const {
  std::string error;
  std::optional<Json> document = CheckDocument(text, &error);
  if (!document) log::Error("remote config: rejected {}: {}; {}", source, error, WhatStays(values_.size()));
  return document;
}

bool RemoteConfig::Apply(std::string_view text, std::string_view source) {
  std::optional<Json> document = Checked(text, source);
  if (!document) return false;
  Take(*document, source);
  return true;
}

// Puts a document in force without checking it, so callers pass only what Checked returned. The
// new map replaces the old one whole: a key the new document lacks goes back to the caller's
// fallback instead of keeping its earlier value.
void RemoteConfig::Take(const Json& document, std::string_view source) {
  std::map<std::string, Value, std::less<>> values;
  for (const auto& [key, json] : document.items()) {
    if (json.is_null()) continue;
    Readings r = Read(json);
    values[key] = Value{std::move(r.text), r.asInt, r.asFloat};
  }
  values_ = std::move(values);
  // The warnings were about the old document's values.
  warnedKeys_.clear();
  log::Info("remote config: {} values from {}", values_.size(), source);
}

}  // namespace facet

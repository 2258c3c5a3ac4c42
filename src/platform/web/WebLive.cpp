#include "platform/web/WebLive.h"

#include <emscripten/emscripten.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

// localStorage calls; each catches what the browser throws (storage off, a full quota) and
// answers -1 or 0. A text answer is left in Module.facetLiveText for facet_live_text to copy.
// clang-format off
EM_JS(int, facet_live_get, (const char* key), {
  try {
    var text = window.localStorage.getItem(UTF8ToString(key));
    if (text === null) return -1;
    Module.facetLiveText = text;
    return lengthBytesUTF8(text);
  } catch (e) {
    return -1;
  }
});

EM_JS(void, facet_live_text, (char* buffer, int capacity), {
  stringToUTF8(Module.facetLiveText || "", buffer, capacity);
  Module.facetLiveText = "";
});

EM_JS(int, facet_live_set, (const char* key, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, facet_live_move, (const char* from, const char* to), {
  try {
    var storage = window.localStorage;
    var text = storage.getItem(UTF8ToString(from));
    if (text !== null) storage.setItem(UTF8ToString(to), text);
    storage.removeItem(UTF8ToString(from));
    return 1;
  } catch (e) {
    return 0;
  }
});

// The keys that start with `prefix`, sorted (the queue's ids are written to sort as numbers).
EM_JS(void, facet_live_keys_js, (), {
  Module.facetLiveKeys = function(prefix) {
    var storage = window.localStorage;
    var keys = [];
    for (var i = 0; i < storage.length; i++) {
      var key = storage.key(i);
      if (key !== null && key.startsWith(prefix)) keys.push(key);
    }
    return keys.sort();
  };
});

// The oldest `count` entries under `prefix` as a JSON list of [key without the prefix, text].
EM_JS(int, facet_live_oldest, (const char* prefix, int count), {
  try {
    var p = UTF8ToString(prefix);
    var entries = Module.facetLiveKeys(p).slice(0, count).map(function(key) {
      return [key.substring(p.length), window.localStorage.getItem(key)];
    });
    Module.facetLiveText = JSON.stringify(entries);
    return lengthBytesUTF8(Module.facetLiveText);
  } catch (e) {
    return -1;
  }
});

// Removes the entries under `prefix`: all but the newest `keep` (keep >= 0), or those whose key
// sorts at or before `through` (keep < 0). Returns how many went.
EM_JS(int, facet_live_remove, (const char* prefix, int keep, const char* through), {
  try {
    var p = UTF8ToString(prefix);
    var keys = Module.facetLiveKeys(p);
    var doomed = keep >= 0 ? keys.slice(0, Math.max(0, keys.length - keep))
                           : keys.filter(function(key) { return key <= p + UTF8ToString(through); });
    doomed.forEach(function(key) { window.localStorage.removeItem(key); });
    return doomed.length;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, facet_live_count, (const char* prefix), {
  try {
    return Module.facetLiveKeys(UTF8ToString(prefix)).length;
  } catch (e) {
    return 0;
  }
});

EM_JS(double, facet_live_now_ms, (), { return Date.now(); });
// clang-format on

namespace facet::web {

namespace {

constexpr const char* kDocumentKey = "facet-run-live/remote-config";
constexpr const char* kDamagedKey = "facet-run-live/remote-config.damaged";
constexpr const char* kQueuePrefix = "facet-run-live/analytics/";

std::optional<std::string> TakeText(int length) {
  if (length < 0) return std::nullopt;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  facet_live_text(text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Sixteen digits, so that keys sort as their ids do.
std::string IdText(std::int64_t id) { return fmt::format("{:016d}", id); }

// The queue in localStorage, one entry per event. An id is at least the time in microseconds,
// so that two tabs of the game adding events at once do not write over each other's.
class StorageEventStore final : public EventStore {
 public:
  StorageEventStore() {
    facet_live_keys_js();
    for (const Stored& newest : Entries(-1)) next_ = std::max(next_, newest.id + 1);
  }

  bool Append(std::string_view line) override {
    const std::int64_t id = std::max(next_, static_cast<std::int64_t>(facet_live_now_ms()) * 1000);
    next_ = id + 1;
    if (facet_live_set((kQueuePrefix + IdText(id)).c_str(), std::string(line).c_str())) return true;
    if (!warned_) log::Warn("analytics: the browser refused to keep an event; events are not kept now");
    warned_ = true;
    return false;
  }
  std::size_t DropOldest(std::size_t keep) override {
    return static_cast<std::size_t>(facet_live_remove(kQueuePrefix, static_cast<int>(keep), ""));
  }
  std::vector<Stored> Oldest(std::size_t count) override { return Entries(static_cast<int>(count)); }
  void RemoveThrough(std::int64_t id) override { facet_live_remove(kQueuePrefix, -1, IdText(id).c_str()); }
  void Clear() override { facet_live_remove(kQueuePrefix, 0, ""); }
  std::size_t Count() override { return static_cast<std::size_t>(facet_live_count(kQueuePrefix)); }

 private:
  // The oldest `count` entries; every one with -1.
  std::vector<Stored> Entries(int count) {
    std::vector<Stored> events;
    std::optional<std::string> text =
        TakeText(facet_live_oldest(kQueuePrefix, count < 0 ? facet_live_count(kQueuePrefix) : count));
    if (!text) return events;
    auto entries = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!entries.is_array()) return events;
    for (const auto& entry : entries) {
      if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string()) continue;
      const std::string& id = entry[0].get_ref<const std::string&>();
      char* end = nullptr;
      const long long value = std::strtoll(id.c_str(), &end, 10);
      if (id.empty() || *end != '\0') continue;  // not one of ours: left alone
      events.push_back({value, entry[1].get<std::string>()});
    }
    return events;
  }

  std::int64_t next_ = 1;
  bool warned_ = false;
};

const RemoteConfig* watchedRemote = nullptr;
WebAnalyticsQueue* watchedQueue = nullptr;

}  // namespace

std::optional<std::string> StorageDocumentCache::Read() const {
  return TakeText(facet_live_get(kDocumentKey));
}

bool StorageDocumentCache::Write(std::string_view text) const {
  if (facet_live_set(kDocumentKey, std::string(text).c_str())) return true;
  log::Warn("remote config: the browser refused to keep the document; the next visit starts without it");
  return false;
}

std::string StorageDocumentCache::SetAside() const {
  return facet_live_move(kDocumentKey, kDamagedKey) ? fmt::format("kept it as {}", kDamagedKey)
                                                    : std::string("it cannot be moved aside");
}

std::string StorageDocumentCache::Name() const {
  return fmt::format("{} in the page's storage", kDocumentKey);
}

WebAnalyticsQueue::WebAnalyticsQueue(AnalyticsQueueOptions options)
    : options_(std::move(options)), batches_(std::make_unique<StorageEventStore>(), options_) {}

void WebAnalyticsQueue::Record(const AnalyticsEvent& event) {
  batches_.Record(event);
  // A moment for the events that come together (a level's end) to go as one batch.
  if (!pending_ && !request_ && wait_.count() == 0) nextTry_ = now_ + EventBatches::kGather;
  pending_ = true;
}

void WebAnalyticsQueue::Pump(float dt) {
  now_ += std::chrono::milliseconds(static_cast<std::int64_t>(std::max(dt, 0.0f) * 1000.0f));
  if (options_.collector.empty()) return;
  if (request_) {
    if (!request_->Done()) return;
    const bool taken = batches_.Answered(batch_, request_->Take());
    request_.reset();
    wait_ = EventBatches::NextWait(wait_, taken);
    nextTry_ = now_ + wait_;
  }
  if (!pending_ || now_ < nextTry_) return;
  batch_ = batches_.Next();
  if (batch_.count == 0) {
    pending_ = false;
    return;
  }
  request_ = StartHttpPostJson(options_.collector, batch_.body, options_.http);
}

void WatchLive(const RemoteConfig* remote, WebAnalyticsQueue* queue) {
  watchedRemote = remote;
  watchedQueue = queue;
}

}  // namespace facet::web

// {"remote": {key: text} in force, "fetching": bool, "queued": n, "dropped": n, "collector": ".."}
extern "C" EMSCRIPTEN_KEEPALIVE const char* facet_live_state() {
  using facet::web::watchedQueue;
  using facet::web::watchedRemote;
  static std::string text;
  nlohmann::json state = nlohmann::json::object();
  state["remote"] = nlohmann::json::object();
  if (watchedRemote) {
    for (const auto& [key, value] : watchedRemote->Values()) state["remote"][key] = value;
  }
  // Under way until its answer is checked and, when good, kept: a page reloaded after that
  // starts with it.
  state["fetching"] = watchedRemote && watchedRemote->Unsettled();
  state["queued"] = watchedQueue ? watchedQueue->Queued() : 0;
  state["dropped"] = watchedQueue ? watchedQueue->Dropped() : 0;
  state["collector"] = watchedQueue ? watchedQueue->collector() : "";
  text = state.dump();
  return text.c_str();
}

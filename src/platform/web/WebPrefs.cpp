#include "platform/web/WebPrefs.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/web/PrefCodec.h"

// localStorage calls. Each catches what the browser throws (SecurityError when storage is off,
// QuotaExceededError when it is full) and answers 0 or -1 instead.
// clang-format off
EM_JS(int, facet_storage_usable, (), {
  try {
    var probe = "facet-run/.probe";
    window.localStorage.setItem(probe, "1");
    window.localStorage.removeItem(probe);
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// Writes the JSON object {key: text} of every entry whose key starts with `prefix` (prefix cut
// off) into `buffer` when it fits `capacity` bytes; returns the bytes it needs, or -1 on a fault.
// clang-format off
EM_JS(int, facet_storage_dump, (const char* prefix, char* buffer, int capacity), {
  try {
    var p = UTF8ToString(prefix);
    var entries = {};
    var storage = window.localStorage;
    for (var i = 0; i < storage.length; i++) {
      var key = storage.key(i);
      if (key !== null && key.startsWith(p)) entries[key.substring(p.length)] = storage.getItem(key);
    }
    var text = JSON.stringify(entries);
    var needed = lengthBytesUTF8(text) + 1;
    if (needed <= capacity) stringToUTF8(text, buffer, capacity);
    return needed;
  } catch (e) {
    return -1;
  }
});
// clang-format on

// clang-format off
EM_JS(int, facet_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// clang-format off
EM_JS(int, facet_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// clang-format off
EM_JS(int, facet_storage_remove_prefixed, (const char* prefix), {
  try {
    var p = UTF8ToString(prefix);
    var storage = window.localStorage;
    var doomed = [];
    for (var i = 0; i < storage.length; i++) {
      var key = storage.key(i);
      if (key !== null && key.startsWith(p)) doomed.push(key);
    }
    doomed.forEach(function(key) { storage.removeItem(key); });
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// clang-format off
EM_JS(void, facet_show_notice, (const char* text), {
  if (typeof window.facetNotice === "function") window.facetNotice(UTF8ToString(text));
});
// clang-format on

namespace facet::web {
namespace {

constexpr const char* kNotSavedNotice =
    "This browser is not keeping saves: progress lasts until the page closes.";

std::string StorageKey(std::string_view key) { return std::string(kPrefKeyPrefix).append(key); }

// Every entry of ours, as the page has it; false when storage could not be read.
bool ReadAll(PrefValues& out) {
  const std::string prefix(kPrefKeyPrefix);
  std::string buffer;
  for (int attempt = 0; attempt < 3; ++attempt) {  // storage may grow between the two calls
    int needed = facet_storage_dump(prefix.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    if (needed < 0) return false;
    if (static_cast<std::size_t>(needed) <= buffer.size()) {
      buffer.resize(static_cast<std::size_t>(needed) - 1);
      auto entries = nlohmann::json::parse(buffer, nullptr, /*allow_exceptions=*/false);
      if (!entries.is_object()) return false;
      for (const auto& [key, text] : entries.items()) {
        std::optional<PrefValue> value =
            text.is_string() ? DecodePref(text.get_ref<const std::string&>()) : std::nullopt;
        if (value) {
          out[key] = *value;
        } else {
          log::Warn("prefs: skipping saved entry '{}': not a value this game writes", key);
        }
      }
      return true;
    }
    buffer.assign(static_cast<std::size_t>(needed), '\0');
  }
  return false;
}

}  // namespace

std::unique_ptr<PrefsStore> WebPrefs::Open() {
  PrefValues values;
  if (!facet_storage_usable() || !ReadAll(values)) {
    ShowNotice(kNotSavedNotice);
    return std::make_unique<MemoryPrefs>();
  }
  auto prefs = std::unique_ptr<WebPrefs>(new WebPrefs());
  prefs->Preload(std::move(values));
  return prefs;
}

void WebPrefs::Stored(const std::string& key, const PrefValue& value) {
  if (!facet_storage_set(StorageKey(key).c_str(), EncodePref(value).c_str())) Failed("save " + key);
}

void WebPrefs::Deleted(const std::string& key) {
  if (!facet_storage_remove(StorageKey(key).c_str())) Failed("delete " + key);
}

void WebPrefs::DeletedAll() {
  if (!facet_storage_remove_prefixed(std::string(kPrefKeyPrefix).c_str())) Failed("delete every key");
}

void WebPrefs::Failed(std::string_view what) {
  if (warned_) return;
  warned_ = true;
  log::Warn("prefs: the browser refused to {}; this visit goes on with the values in memory", what);
  ShowNotice(kNotSavedNotice);
}

std::string_view StorageKind(const PrefsStore& prefs) {
  return dynamic_cast<const WebPrefs*>(&prefs) ? "localStorage" : "memory";
}

void ShowNotice(std::string_view text) {
  log::Warn("{}", text);
  facet_show_notice(std::string(text).c_str());
}

}  // namespace facet::web

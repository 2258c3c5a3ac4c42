#include "platform/services/RemoteConfig.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/Records.h"
#include "platform/services/HttpGet.h"

namespace facet {

namespace {

// Fills in the number readings of a JSON number. Floats only count when finite, ints only when
// integral and inside int's range.
void ReadNumber(const Json& number, std::optional<int>& asInt, std::optional<float>& asFloat) {
  if (number.is_number_unsigned()) {
    if (number.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)) asInt = number.get<int>();
    asFloat = number.get<float>();
  } else if (number.is_number_integer()) {
    std::int64_t value = number.get<std::int64_t>();
    if (value >= INT_MIN && value <= INT_MAX) asInt = static_cast<int>(value);
    asFloat = number.get<float>();
  } else if (float value = number.get<float>(); std::isfinite(value)) {
    asFloat = value;
    if (std::trunc(value) == value && value >= -2147483648.0f && value < 2147483648.0f) {
      asInt = static_cast<int>(value);
    }
  }
}

std::optional<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string RemoteConfig::Get(std::string_view key, std::string_view fallback) const {
  auto found = values_.find(key);
  return found == values_.end() ? std::string(fallback) : found->second.text;
}

int RemoteConfig::GetInt(std::string_view key, int fallback) const {
  auto found = values_.find(key);
  if (found == values_.end()) return fallback;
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

void RemoteConfig::WarnOnce(std::string_view key, std::string_view type) const {
  if (!warnedKeys_.insert(std::string(key)).second) return;
  log::Warn("remote config: \"{}\" = {} is not {}; using the default", key, values_.find(key)->second.text,
            type);
}

bool RemoteConfig::LoadDocument(std::string_view text, std::string_view source) {
  if (!Apply(text, source)) return false;
  WriteCache(text);
  return true;
}

bool RemoteConfig::LoadFile(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadText(file);
  if (!text) {
    log::Error("remote config: cannot read {}", file.string());
    return false;
  }
  return LoadDocument(*text, file.string());
}

bool RemoteConfig::LoadCache() {
  if (cacheFile_.empty()) return false;
  std::optional<std::string> text = ReadText(cacheFile_);
  if (!text) return false;  // first start, or never fetched: the shipped defaults serve
  return Apply(*text, "the cached copy " + cacheFile_.string());
}

bool RemoteConfig::Refresh(std::string_view address, std::chrono::milliseconds timeout) {
  HttpResponse response = HttpGet(address, timeout);
  if (!response.error.empty() || response.status != 200) {
    log::Warn("remote config: no refresh from {} ({}); keeping the {} values in place", address,
              response.error.empty() ? "status " + std::to_string(response.status) : response.error,
              values_.size());
    return false;
  }
  return LoadDocument(response.body, address);
}

bool RemoteConfig::Apply(std::string_view text, std::string_view source) {
  std::string error;
  std::optional<Json> document = ParseJson(text, &error);
  if (document && !document->is_object()) error = "it is not an object of key -> value";
  if (!document || !document->is_object()) {
    log::Error("remote config: rejected {}: {}; keeping the {} values in place", source, error,
               values_.size());
    return false;
  }
  std::map<std::string, Value, std::less<>> values;
  for (const auto& [key, json] : document->items()) {
    if (json.is_null()) continue;
    Value value;
    if (json.is_string()) {
      value.text = json.get<std::string>();
      // A number sent as text: exactly the JSON number syntax, so "12" counts and "12px" not.
      if (std::optional<Json> number = ParseJson(value.text); number && number->is_number()) {
        ReadNumber(*number, value.asInt, value.asFloat);
      }
    } else if (json.is_number()) {
      ReadNumber(json, value.asInt, value.asFloat);
      value.text = DumpJson(json);
    } else {
      value.text = DumpJson(json);  // booleans, and records sent inline
    }
    values[key] = std::move(value);
  }
  values_ = std::move(values);
  warnedKeys_.clear();
  log::Info("remote config: {} values from {}", values_.size(), source);
  return true;
}

void RemoteConfig::WriteCache(std::string_view text) const {
  if (cacheFile_.empty()) return;
  // Write beside, then rename over: a crash mid-write leaves the old cache whole.
  std::filesystem::path temporary = cacheFile_.string() + ".tmp";
  std::error_code error;
  if (cacheFile_.has_parent_path()) std::filesystem::create_directories(cacheFile_.parent_path(), error);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) {
      log::Warn("remote config: cannot write the cache {}", temporary.string());
      return;
    }
  }
  std::filesystem::rename(temporary, cacheFile_, error);
  if (error) {
    log::Warn("remote config: cannot replace the cache {}: {}", cacheFile_.string(), error.message());
  }
}

}  // namespace facet

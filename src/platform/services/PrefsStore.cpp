/*
 * Keeps the saved numbers in a map and passes each change on to a backend. Reads look only at the
 * map; writes and deletions change the map first, then call the backend's hook.
 */
#include "platform/services/PrefsStore.h"

#include <cmath>

#include "platform/Log.h"

namespace facet {

int PrefsStore::GetInt(std::string_view key, int fallback) const {
  auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  if (const int* value = std::get_if<int>(&found->second)) return *value;
  // A whole float (3.0, from another writer) is the number it says; only a fraction is a mix-up.
  const float stored = std::get<float>(found->second);
  // The upper bound is strict because 2147483647 has no exact float: the nearest is 2147483648,
  // which an int cannot hold. NaN fails the first test, infinity the range.
  if (std::trunc(stored) == stored && stored >= -2147483648.0f && stored < 2147483648.0f) {
    return static_cast<int>(stored);
  }
  if (warnedKeys_.insert(std::string(key)).second) {
    log::Warn("prefs: \"{}\" holds {} and was read as an int; using {}", key, stored, fallback);
  }
  return fallback;
}

float PrefsStore::GetFloat(std::string_view key, float fallback) const {
  auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  if (const float* value = std::get_if<float>(&found->second)) return *value;
  return static_cast<float>(std::get<int>(found->second));
}

void PrefsStore::SetInt(std::string_view key, int value) { Set(key, value); }

void PrefsStore::SetFloat(std::string_view key, float value) { Set(key, value); }

void PrefsStore::Set(std::string_view key, PrefValue value) {
  auto found = values_.find(key);
  if (found == values_.end()) {
    found = values_.emplace(std::string(key), value).first;
  } else if (found->second == value) {
    return;  // unchanged: the game writes some keys every frame, storage need not hear it
  } else {
    // Variants of different kinds compare unequal, so an int 3 over a float 3.0 gets here and
    // reaches storage.
    found->second = value;
  }
  Stored(found->first, found->second);
}

bool PrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  auto found = values_.find(key);
  if (found == values_.end()) return;
  // The erase destroys the map's key, so Deleted gets a copy.
  std::string erased = found->first;
  values_.erase(found);
  Deleted(erased);
}

void PrefsStore::DeleteAll() {
  values_.clear();
  warnedKeys_.clear();
  DeletedAll();
}

}  // namespace facet

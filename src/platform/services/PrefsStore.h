// Saved progress: integers and floats by key, kept on the device across runs.
//
// Each key holds one value together with its kind; writing an int to a key that held a float
// replaces it, and the other way round. A key never written reads 0 (or the caller's fallback).
// GetFloat of an int value gives that int as a float (3 -> 3.0): the widening shows nothing a
// player could tell apart. GetInt of a whole float value gives that number (3.0 -> 3); of one
// with a fraction it is a mix-up of keys and gives the fallback, with a warning once for the key.
//
// Reads come from a copy of every value held here, so they never wait on storage. Every Set and
// Delete reaches the backend before it returns (SQLite commits it at once), so a crash of the
// process loses nothing that was set. A backend that cannot write logs it and the game goes on
// with the values held here.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace facet {

using PrefValue = std::variant<int, float>;
using PrefValues = std::map<std::string, PrefValue, std::less<>>;

class PrefsStore {
 public:
  PrefsStore() = default;
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;
  virtual ~PrefsStore() = default;

  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Forgets every key: the developer reset.
  void DeleteAll();

  const PrefValues& values() const { return values_; }

 protected:
  // A backend keeps its storage in step with the values here; each is called after the change.
  virtual void Stored(const std::string& key, const PrefValue& value) = 0;
  virtual void Deleted(const std::string& key) = 0;
  virtual void DeletedAll() = 0;

  // For a backend filling in what its storage held when it opened.
  void Preload(PrefValues values) { values_ = std::move(values); }

 private:
  void Set(std::string_view key, PrefValue value);

  PrefValues values_;
  mutable std::set<std::string, std::less<>> warnedKeys_;
};

// Values for this run only: tests, and the fallback when storage is out of reach.
class MemoryPrefs final : public PrefsStore {
 public:
  MemoryPrefs() = default;
  explicit MemoryPrefs(PrefValues values) { Preload(std::move(values)); }

 protected:
  void Stored(const std::string&, const PrefValue&) override {}
  void Deleted(const std::string&) override {}
  void DeletedAll() override {}
};

}  // namespace facet

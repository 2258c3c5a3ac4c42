// Saved progress in one SQLite file (the desktop's progress.db).
//
// One table, prefs(key, kind, value): a key holds one value with its kind (0 int, 1 float).
// Every write is its own transaction, committed before the call returns. The journal is
// write-ahead (WAL) with synchronous=NORMAL: a committed write is in the WAL file as soon as
// SQLite has handed it to the operating system, so a killed or crashed process loses nothing,
// while only a power cut can drop the last few writes (never corrupting the file). A full sync
// per write would cost milliseconds on every SetInt the game makes during a frame.
//
// Keys only ever travel as bound parameters of prepared statements, never inside SQL text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace facet {

class SqlitePrefs final : public PrefsStore {
 public:
  // Opens the store in `file`, creating the file and its folder when missing.
  // - A file that is not a SQLite database or fails its check is damaged: logged as an error,
  //   moved aside as "<file>.damaged-<time>" (with its WAL), and a fresh store started in its place.
  // - A file or folder that cannot be written (read-only, locked by another program) gives a
  //   MemoryPrefs holding whatever could be read, with a warning: the run goes on unsaved.
  // - Another program's SQLite file (not marked with our application_id, holding tables that
  //   are not ours) is left untouched, with an error: the run keeps progress in memory.
  // Our file is marked with our application_id in its header.
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file);

  ~SqlitePrefs() override;

  const std::filesystem::path& file() const { return file_; }

 protected:
  void Stored(const std::string& key, const PrefValue& value) override;
  void Deleted(const std::string& key) override;
  void DeletedAll() override;

 private:
  SqlitePrefs(std::filesystem::path file, sqlite3* db);
  // Runs a prepared write; logs the first failure of this store.
  void Run(sqlite3_stmt* statement, const char* what);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  int failedWrites_ = 0;
};

}  // namespace facet

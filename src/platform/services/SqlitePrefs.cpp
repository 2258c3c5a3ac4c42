#include "platform/services/SqlitePrefs.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <system_error>

#include "platform/Log.h"

namespace facet {

namespace {

constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";

// The mark of our file in its header ("FRun"): a SQLite file without it and with tables of its
// own belongs to another program.
constexpr int kApplicationId = 0x4652756e;

enum class Health { Good, Damaged, Unavailable, Foreign };

struct Opened {
  Health health = Health::Unavailable;
  sqlite3* db = nullptr;
  PrefValues values;
  std::string reason;
};

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs SQL that takes no parameters; `firstValue` gets the text of the first row's first column.
int Exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (firstValue && firstValue->empty() && text) *firstValue = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int LoadValues(sqlite3* db, PrefValues& values) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    int kind = sqlite3_column_int(statement, 1);
    // Text or bytes are no number of either kind: SQLite would read them as 0.
    const int type = sqlite3_column_type(statement, 2);
    const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    if (!number) {
      log::Warn("prefs: skipping \"{}\": its value is not a number", key);
      continue;
    }
    if (kind == kKindInt) {
      // A whole number stored as a real (by another writer) is the number it says.
      double real = sqlite3_column_double(statement, 2);
      sqlite3_int64 value = sqlite3_column_int64(statement, 2);
      bool whole = sqlite3_column_type(statement, 2) == SQLITE_INTEGER || real == static_cast<double>(value);
      if (whole && value >= INT_MIN && value <= INT_MAX) {
        values[key] = static_cast<int>(value);
        continue;
      }
    } else if (kind == kKindFloat) {
      values[key] = static_cast<float>(sqlite3_column_double(statement, 2));
      continue;
    }
    log::Warn("prefs: skipping \"{}\": a value of kind {} that this game does not write", key, kind);
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Whether the open file is ours: marked with our id, or not marked and holding nothing but (at
// most) our table, as a new file or a store of an earlier build does. Reads only.
int IsOurs(sqlite3* db, bool& ours) {
  std::string id, tables, columns;
  int rc = Exec(db, "PRAGMA application_id", &id);
  if (rc != SQLITE_OK) return rc;
  if (id == std::to_string(kApplicationId)) {
    ours = true;
    return SQLITE_OK;
  }
  rc = Exec(db, "SELECT group_concat(name) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", &tables);
  if (rc != SQLITE_OK) return rc;
  if (tables.empty()) {
    ours = id == "0";
    return SQLITE_OK;
  }
  rc = Exec(db, "SELECT group_concat(name) FROM pragma_table_info('prefs')", &columns);
  ours = rc == SQLITE_OK && id == "0" && tables == "prefs" && columns == "key,kind,value";
  return rc;
}

// One attempt at opening the store: sets the journal up, checks the file and reads every value.
Opened TryOpen(const std::filesystem::path& file) {
  Opened result;
  std::error_code error;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (error) {
    result.reason = "its folder cannot be created: " + error.message();
    return result;
  }
  int rc = sqlite3_open_v2(file.c_str(), &result.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto failed = [&](int code) {
    result.health = IsDamage(code) ? Health::Damaged : Health::Unavailable;
    result.reason = result.db ? sqlite3_errmsg(result.db) : sqlite3_errstr(code);
    return std::move(result);
  };
  if (rc != SQLITE_OK) return failed(rc);
  // Another copy of the game may be mid-write; waiting this long still feels instant.
  sqlite3_busy_timeout(result.db, 250);

  // Before anything writes to it: another program's file is left exactly as it is.
  bool ours = false;
  if ((rc = IsOurs(result.db, ours)) != SQLITE_OK) return failed(rc);
  if (!ours) {
    result.health = Health::Foreign;
    result.reason = "it is another program's SQLite file";
    return result;
  }

  std::string journal;
  if ((rc = Exec(result.db, "PRAGMA journal_mode=WAL", &journal)) != SQLITE_OK) return failed(rc);
  if (journal != "wal") log::Info("prefs: {} keeps journal mode \"{}\"", file.string(), journal);
  if ((rc = Exec(result.db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return failed(rc);
  // The store is a few dozen rows, so a full check on every start costs nothing.
  std::string check;
  if ((rc = Exec(result.db, "PRAGMA quick_check", &check)) != SQLITE_OK) return failed(rc);
  if (check != "ok") {
    result.health = Health::Damaged;
    result.reason = "integrity check says: " + check;
    return result;
  }
  int created = Exec(result.db, kCreateTable);
  if (created != SQLITE_OK && (created & 0xff) != SQLITE_READONLY) return failed(created);
  // A read-only file with an older store still gives its values to the memory fallback.
  rc = LoadValues(result.db, result.values);
  if (rc != SQLITE_OK && created == SQLITE_OK) return failed(rc);
  if (created != SQLITE_OK || sqlite3_db_readonly(result.db, "main") == 1) {
    result.reason = "the file is read-only";
    return result;
  }
  if ((rc = Exec(result.db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str())) !=
      SQLITE_OK)
    return failed(rc);
  result.health = Health::Good;
  return result;
}

// The values of a store that cannot be written (a read-only file or folder, where SQLite cannot
// even set its journal up): read-only, and as an unchanging file when even that fails.
void ReadOnly(const std::filesystem::path& file, Opened& result) {
  if (!result.values.empty()) return;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return;
  for (const std::string& name : {file.string(), "file:" + file.string() + "?immutable=1"}) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READONLY | (name.starts_with("file:") ? SQLITE_OPEN_URI : 0);
    bool ours = false;
    PrefValues values;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK && IsOurs(db, ours) == SQLITE_OK &&
        ours && LoadValues(db, values) == SQLITE_OK) {
      sqlite3_close_v2(db);
      result.values = std::move(values);
      return;
    }
    sqlite3_close_v2(db);
  }
}

// Renames a damaged store and its WAL to "<file>.damaged-<time>"; empty when it cannot.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path target = file.string() + ".damaged-" + stamp;
  for (int n = 2; std::filesystem::exists(target); ++n) {
    target = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  std::error_code error;
  std::filesystem::rename(file, target, error);
  if (error) return {};
  std::filesystem::path wal = file.string() + "-wal";
  if (std::filesystem::exists(wal, error)) std::filesystem::rename(wal, target.string() + "-wal", error);
  std::filesystem::remove(file.string() + "-shm", error);  // only a cache of the WAL's index
  return target;
}

}  // namespace

std::unique_ptr<PrefsStore> SqlitePrefs::Open(const std::filesystem::path& file) {
  Opened opened = TryOpen(file);
  if (opened.health == Health::Foreign) {
    sqlite3_close_v2(opened.db);
    log::Error(
        "{} is not a Facet Run save ({}); left it untouched, and this run keeps progress in memory only",
        file.string(), opened.reason);
    return std::make_unique<MemoryPrefs>();
  }
  if (opened.health == Health::Damaged) {
    sqlite3_close_v2(opened.db);
    std::filesystem::path aside = MoveAside(file);
    if (aside.empty()) {
      log::Error("saved progress {} is damaged ({}) and cannot be moved aside; progress stays in memory",
                 file.string(), opened.reason);
      return std::make_unique<MemoryPrefs>();
    }
    log::Error("saved progress {} is damaged ({}); kept it as {} and started a fresh store", file.string(),
               opened.reason, aside.string());
    opened = TryOpen(file);
  }
  std::unique_ptr<SqlitePrefs> store;
  if (opened.health == Health::Good) {
    store.reset(new SqlitePrefs(file, opened.db));
    opened.db = nullptr;  // the store owns it now
    const char* sql[] = {("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                          "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"),
                         "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs"};
    sqlite3_stmt** statements[] = {&store->upsert_, &store->erase_, &store->eraseAll_};
    for (int i = 0; i < 3 && store; ++i) {
      if (sqlite3_prepare_v3(store->db_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, statements[i], nullptr) !=
          SQLITE_OK) {
        opened.reason = sqlite3_errmsg(store->db_);
        store.reset();
      }
    }
  }
  if (!store) {
    sqlite3_close_v2(opened.db);
    opened.db = nullptr;
    ReadOnly(file, opened);
    log::Warn("saved progress {} cannot be written ({}); this run keeps progress in memory only",
              file.string(), opened.reason);
    return std::make_unique<MemoryPrefs>(std::move(opened.values));
  }
  store->Preload(std::move(opened.values));
  return store;
}

SqlitePrefs::SqlitePrefs(std::filesystem::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

SqlitePrefs::~SqlitePrefs() {
  if (failedWrites_ > 0) {
    log::Error("prefs: {} writes to {} failed in this run", failedWrites_, file_.string());
  }
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  sqlite3_finalize(eraseAll_);
  sqlite3_close_v2(db_);
}

void SqlitePrefs::Stored(const std::string& key, const PrefValue& value) {
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(upsert_, 2, kKindInt);
    sqlite3_bind_int64(upsert_, 3, *i);
  } else {
    sqlite3_bind_int(upsert_, 2, kKindFloat);
    sqlite3_bind_double(upsert_, 3, static_cast<double>(std::get<float>(value)));
  }
  Run(upsert_, "saving a value");
}

void SqlitePrefs::Deleted(const std::string& key) {
  sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  Run(erase_, "deleting a key");
}

void SqlitePrefs::DeletedAll() { Run(eraseAll_, "deleting every key"); }

void SqlitePrefs::Run(sqlite3_stmt* statement, const char* what) {
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc == SQLITE_DONE) return;
  if (failedWrites_++ == 0) {
    log::Error("prefs: {} in {} failed ({}); the change holds for this run only", what, file_.string(),
               sqlite3_errmsg(db_));
  }
}

}  // namespace facet

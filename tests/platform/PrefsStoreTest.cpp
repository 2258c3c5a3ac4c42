#include "platform/services/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/services/SqlitePrefs.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

using test::LogCapture;
using test::TempDir;

// Every backend behaves the same to the game.
class PrefsStoreTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::unique_ptr<PrefsStore> Open() {
    if (std::string(GetParam()) == "memory") return std::make_unique<MemoryPrefs>();
    return SqlitePrefs::Open(dir_ / "progress.db");
  }
  TempDir dir_;
};

TEST_P(PrefsStoreTest, UnwrittenKeysReadZeroOrTheFallback) {
  auto prefs = Open();
  EXPECT_EQ(prefs->GetInt("Level"), 0);
  EXPECT_EQ(prefs->GetFloat("Power"), 0.0f);
  EXPECT_EQ(prefs->GetInt("Level", 1), 1);
  EXPECT_EQ(prefs->GetFloat("Power", 1.0f), 1.0f);
  EXPECT_FALSE(prefs->HasKey("Level"));
}

TEST_P(PrefsStoreTest, OneValuePerKeyWithItsKind) {
  LogCapture logs;
  auto prefs = Open();
  prefs->SetInt("Coin", 37);
  prefs->SetFloat("Power", 1.1f);
  EXPECT_TRUE(prefs->HasKey("Coin"));
  EXPECT_EQ(prefs->GetInt("Coin"), 37);
  EXPECT_EQ(prefs->GetFloat("Coin"), 37.0f);  // an int reads fine as a float
  EXPECT_EQ(prefs->GetFloat("Power"), 1.1f);

  EXPECT_EQ(prefs->GetInt("Power", -1), -1);  // a float read as an int is a mix-up: the fallback
  EXPECT_EQ(prefs->GetInt("Power", -1), -1);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);  // warned once for the key, not on every read

  prefs->SetFloat("Coin", 2.5f);  // the new kind replaces the old
  EXPECT_EQ(prefs->GetFloat("Coin"), 2.5f);
  EXPECT_EQ(prefs->GetInt("Coin"), 0);
}

TEST_P(PrefsStoreTest, DeleteKeyAndDeleteAll) {
  auto prefs = Open();
  prefs->SetInt("Level", 4);
  prefs->SetInt("Coin", 9);
  prefs->SetFloat("Power", 1.5f);
  prefs->DeleteKey("Level");
  prefs->DeleteKey("NeverWritten");
  EXPECT_FALSE(prefs->HasKey("Level"));
  EXPECT_EQ(prefs->GetInt("Level"), 0);
  EXPECT_EQ(prefs->GetInt("Coin"), 9);
  prefs->DeleteAll();
  EXPECT_FALSE(prefs->HasKey("Coin"));
  EXPECT_FALSE(prefs->HasKey("Power"));
  prefs->SetInt("Level", 1);  // still usable after a reset
  EXPECT_EQ(prefs->GetInt("Level"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefsStoreTest, ::testing::Values("memory", "sqlite"),
                         [](const auto& param) { return std::string(param.param); });

// Runs PRAGMA integrity_check on a closed store file.
std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return result;
}

TEST(SqlitePrefsTest, ValuesSurviveReopeningExactly) {
  TempDir dir;
  const std::string awkward[] = {"'; DROP TABLE prefs; --", "ключ \"quoted\"", "", "a\nb", "?1"};
  {
    auto prefs = SqlitePrefs::Open(dir / "progress.db");
    ASSERT_NE(dynamic_cast<SqlitePrefs*>(prefs.get()), nullptr);
    prefs->SetInt("Min", INT_MIN);
    prefs->SetInt("Max", INT_MAX);
    prefs->SetFloat("Third", 1.0f / 3.0f);
    prefs->SetFloat("Tiny", 1e-45f);
    prefs->SetFloat("Gone", 1.0f);
    prefs->SetInt("Changed", 1);
    prefs->SetFloat("Changed", 0.5f);
    for (int i = 0; i < 5; ++i) prefs->SetInt(awkward[i], i + 100);
    prefs->DeleteKey("Gone");
  }
  auto prefs = SqlitePrefs::Open(dir / "progress.db");
  EXPECT_EQ(prefs->GetInt("Min"), INT_MIN);
  EXPECT_EQ(prefs->GetInt("Max"), INT_MAX);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(prefs->GetFloat("Third")),
            std::bit_cast<std::uint32_t>(1.0f / 3.0f));
  EXPECT_EQ(prefs->GetFloat("Tiny"), 1e-45f);
  EXPECT_FALSE(prefs->HasKey("Gone"));
  EXPECT_EQ(prefs->GetFloat("Changed"), 0.5f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(prefs->GetInt(awkward[i]), i + 100) << awkward[i];

  prefs->DeleteAll();
  prefs.reset();
  EXPECT_TRUE(SqlitePrefs::Open(dir / "progress.db")->values().empty());
}

// The child writes without pause and reports each value after SetInt returned; the parent kills
// it with SIGKILL once a given count is reported, so the kill lands in the middle of some write.
// (The child's run is far longer than the kill point and it waits at the end, so it never gets
// away unkilled on a slow machine.)
TEST(SqlitePrefsTest, CommittedWritesSurviveAKilledProcess) {
  TempDir dir;
  const std::filesystem::path file = dir / "progress.db";
  const int killAfter[] = {40, 250, 420};
  std::vector<int> reported;  // per round: the highest value index the child reported
  for (int round = 0; round < 3; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      auto prefs = SqlitePrefs::Open(file);
      for (int i = 0; i < 20000; ++i) {
        prefs->SetInt("r" + std::to_string(round) + "-" + std::to_string(i), i * 7 + round);
        if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(2);
      }
      while (true) pause();
    }
    close(pipeFds[1]);
    int last = -1, i = 0;
    while (read(pipeFds[0], &i, sizeof i) == sizeof i) {
      last = i;
      if (i == killAfter[round]) kill(child, SIGKILL);
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
    EXPECT_GE(last, killAfter[round]);
    reported.push_back(last);
  }

  LogCapture logs;  // reopening must not find damage
  auto prefs = SqlitePrefs::Open(file);
  EXPECT_EQ(logs.Count(LogLevel::Error), 0);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i <= reported[round]; ++i) {
      std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
      ASSERT_TRUE(prefs->HasKey(key)) << key;
      ASSERT_EQ(prefs->GetInt(key), i * 7 + round) << key;
    }
  }
  prefs.reset();
  EXPECT_EQ(IntegrityCheck(file), "ok");
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Only the moved-aside copies of the store in `dir`.
std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("progress.db.damaged-") && !name.ends_with("-wal")) copies.push_back(entry.path());
  }
  return copies;
}

TEST(SqlitePrefsTest, GarbageFileIsMovedAsideAndAFreshStoreWorks) {
  TempDir dir;
  const std::string garbage = "this is not a database, just some text that got here\n";
  std::ofstream(dir / "progress.db") << garbage;

  LogCapture logs;
  auto prefs = SqlitePrefs::Open(dir / "progress.db");
  EXPECT_NE(dynamic_cast<SqlitePrefs*>(prefs.get()), nullptr);
  EXPECT_EQ(logs.Count(LogLevel::Error), 1);
  std::vector<std::filesystem::path> copies = DamagedCopies(dir.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(ReadAll(copies[0]), garbage);  // nothing of the player's is thrown away

  prefs->SetInt("Level", 3);
  prefs.reset();
  EXPECT_EQ(SqlitePrefs::Open(dir / "progress.db")->GetInt("Level"), 3);
  EXPECT_EQ(IntegrityCheck(dir / "progress.db"), "ok");
}

TEST(SqlitePrefsTest, DamagedPagesAreCaughtAtOpen) {
  TempDir dir;
  const std::filesystem::path file = dir / "progress.db";
  {
    auto prefs = SqlitePrefs::Open(file);
    for (int i = 0; i < 400; ++i) prefs->SetInt("key-" + std::to_string(i), i);
  }
  // Keep the 100-byte header, so the file still looks like SQLite, and scribble over the pages.
  std::string bytes = ReadAll(file);
  ASSERT_GT(bytes.size(), 8192u);
  for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  LogCapture logs;
  auto prefs = SqlitePrefs::Open(file);
  EXPECT_EQ(logs.Count(LogLevel::Error), 1);
  EXPECT_EQ(DamagedCopies(dir.path()).size(), 1u);
  EXPECT_TRUE(prefs->values().empty());
  prefs->SetInt("Level", 1);
  EXPECT_EQ(prefs->GetInt("Level"), 1);
}

TEST(SqlitePrefsTest, LockedStoreFallsBackToMemoryWithAWarning) {
  TempDir dir;
  const std::filesystem::path file = dir / "progress.db";
  SqlitePrefs::Open(file)->SetInt("Level", 5);

  // Another program holds the file exclusively.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    LogCapture logs;
    auto prefs = SqlitePrefs::Open(file);
    EXPECT_EQ(dynamic_cast<SqlitePrefs*>(prefs.get()), nullptr);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
    EXPECT_EQ(logs.Count(LogLevel::Error), 0);  // locked is not damaged: nothing is moved aside
    prefs->SetInt("Level", 6);
    EXPECT_EQ(prefs->GetInt("Level"), 6);
  }
  sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close_v2(other);
  EXPECT_TRUE(DamagedCopies(dir.path()).empty());
  EXPECT_EQ(SqlitePrefs::Open(file)->GetInt("Level"), 5);
}

// Runs SQL on a file as another program would.
void Sql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close_v2(db);
}

TEST(SqlitePrefsTest, AnotherProgramsFileIsLeftUntouched) {
  TempDir dir;
  const std::filesystem::path file = dir / "notes.db";
  Sql(file, "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');");
  const std::string before = ReadAll(file);
  LogCapture logs;
  {
    auto prefs = SqlitePrefs::Open(file);
    EXPECT_EQ(dynamic_cast<SqlitePrefs*>(prefs.get()), nullptr);  // progress in memory
    EXPECT_EQ(logs.Count(LogLevel::Error), 1);
    prefs->SetInt("Level", 4);
    EXPECT_EQ(prefs->GetInt("Level"), 4);
  }
  EXPECT_EQ(ReadAll(file), before);  // no table added, no journal switched
  EXPECT_FALSE(std::filesystem::exists(dir / "notes.db-wal"));
  EXPECT_TRUE(DamagedCopies(dir.path()).empty());
}

// A store of an earlier build (our table, no mark) is ours: it is marked and kept. A whole number
// of the other kind reads as the number it is, so a "Level" of 3.0 is level 3, not level 0.
TEST(SqlitePrefsTest, AnUnmarkedStoreIsAdoptedAndWholeNumbersReadAsWhatTheyAre) {
  TempDir dir;
  const std::filesystem::path file = dir / "progress.db";
  Sql(file,
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
      "INSERT INTO prefs VALUES ('Level', 1, 3.0), ('Coin', 0, 120.0), ('Power', 1, 1.5);");
  {
    auto prefs = SqlitePrefs::Open(file);
    ASSERT_NE(dynamic_cast<SqlitePrefs*>(prefs.get()), nullptr);
    EXPECT_EQ(prefs->GetInt("Level"), 3);
    EXPECT_EQ(prefs->GetInt("Coin"), 120);
    EXPECT_EQ(prefs->GetFloat("Power"), 1.5f);
    prefs->SetInt("Level", prefs->GetInt("Level") + 1);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_NE(sqlite3_column_int(statement, 0), 0);
  sqlite3_finalize(statement);
  sqlite3_close_v2(db);
  EXPECT_EQ(SqlitePrefs::Open(file)->GetInt("Level"), 4);
}

// A value that is no number at all (text or bytes another writer left) is not read as 0 in
// silence: it is skipped with a warning naming its key, and the key reads as never written.
TEST(SqlitePrefsTest, AValueThatIsNoNumberIsSkippedWithAWarning) {
  TempDir dir;
  const std::filesystem::path file = dir / "progress.db";
  Sql(file,
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
      "INSERT INTO prefs VALUES ('Coin', 0, 'lots'), ('Power', 1, x'00ff'), ('Level', 0, 7);");
  LogCapture log;
  auto prefs = SqlitePrefs::Open(file);
  EXPECT_EQ(prefs->GetInt("Coin", -1), -1);
  EXPECT_EQ(prefs->GetFloat("Power", -1.0f), -1.0f);
  EXPECT_EQ(prefs->GetInt("Level"), 7);
  int warned = 0;
  for (const LogCapture::Line& line : log.lines()) {
    if (line.level == LogLevel::Warning && (line.text.find("\"Coin\"") != std::string::npos ||
                                            line.text.find("\"Power\"") != std::string::npos)) {
      ++warned;
    }
  }
  EXPECT_EQ(warned, 2);
}

TEST(SqlitePrefsTest, AReadOnlyFolderIsStillReadAndTheRunGoesOnUnsaved) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  std::filesystem::create_directory(dir / "data");
  const std::filesystem::path file = dir / "data" / "progress.db";
  SqlitePrefs::Open(file)->SetInt("Level", 3);
  std::filesystem::permissions(dir / "data",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    LogCapture logs;
    auto prefs = SqlitePrefs::Open(file);
    EXPECT_EQ(dynamic_cast<SqlitePrefs*>(prefs.get()), nullptr);
    EXPECT_EQ(prefs->GetInt("Level"), 3);  // the level-3 player plays level 3
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
  }
  std::filesystem::permissions(dir / "data", std::filesystem::perms::owner_all);
}

TEST(SqlitePrefsTest, FolderThatCannotBeMadeFallsBackToMemory) {
  TempDir dir;
  std::ofstream(dir / "blocker") << "a file where the folder should be";
  LogCapture logs;
  auto prefs = SqlitePrefs::Open(dir / "blocker" / "progress.db");
  EXPECT_EQ(dynamic_cast<SqlitePrefs*>(prefs.get()), nullptr);
  EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
  prefs->SetFloat("Power", 1.0f);
  EXPECT_EQ(prefs->GetFloat("Power"), 1.0f);
}

}  // namespace
}  // namespace facet

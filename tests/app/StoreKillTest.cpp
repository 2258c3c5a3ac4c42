// The built `facet` program killed at random moments while it plays on a progress file: every
// time, the file opens whole and the level reached never goes back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "level/Keys.h"
#include "platform/services/SqlitePrefs.h"
#include "support/ServicesTestSupport.h"

namespace facet::app {
namespace {

// PRAGMA integrity_check's answer for the file: "ok" when it is whole.
std::string IntegrityCheck(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return answer;
}

// `facet sim --levels 200 --autoplay --prefs FILE` in a process of its own, output dropped.
pid_t StartSim(const std::string& prefs) {
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(FACET_BINARY, FACET_BINARY, "sim", "--levels", "200", "--autoplay", "--prefs", prefs.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The saved "Level" as another reader sees it while the sim writes; 0 while there is none.
int SavedLevel(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  int level = 0;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &read, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW) {
      level = sqlite3_column_int(read, 0);
    }
    sqlite3_finalize(read);
  }
  sqlite3_close(db);
  return level;
}

// How long one level takes on this machine, as it is loaded now: the time from the start of a
// run to its first saved advance. The kill moments are drawn against it, so a slow or busy
// machine still sees kills on the start screen, mid-level and after advances.
std::chrono::milliseconds LevelTime(const std::filesystem::path& prefs) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartSim(prefs.string());
  auto elapsed = std::chrono::milliseconds(0);
  while (elapsed < std::chrono::seconds(120)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (std::filesystem::exists(prefs) && SavedLevel(prefs) >= 2) break;
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return elapsed;
}

TEST(StoreKillTest, KilledMidRunTheProgressFileOpensWholeAndNeverLosesALevel) {
  test::TempDir dir;
  const std::filesystem::path prefs = dir / "progress.db";
  const int levelMs = static_cast<int>(LevelTime(prefs).count());
  std::mt19937 random(20240611);  // the moments differ from kill to kill, and from run to run not
  std::uniform_int_distribution<int> lifeMs(levelMs / 15, levelMs * 3 / 2);
  int highest = std::max(1, SavedLevel(prefs));
  for (int kill = 0; kill < 20; ++kill) {
    const int ms = lifeMs(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(ms) + " ms");
    const pid_t pid = StartSim(prefs.string());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (!std::filesystem::exists(prefs)) continue;  // killed before it made the file

    EXPECT_EQ(IntegrityCheck(prefs), "ok");
    auto store = SqlitePrefs::Open(prefs);
    ASSERT_NE(dynamic_cast<SqlitePrefs*>(store.get()), nullptr) << "the file could not be opened for writing";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    }
    const int level = keys::Level.Get(*store);
    EXPECT_GE(level, highest) << "the level went back";
    highest = std::max(highest, level);
  }
  EXPECT_GT(highest, 2) << "the runs never got far enough to show anything";
}

}  // namespace
}  // namespace facet::app

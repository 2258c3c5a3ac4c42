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
#include "platform/ServicesTestSupport.h"
#include "platform/services/SqlitePrefs.h"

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

TEST(StoreKillTest, KilledMidRunTheProgressFileOpensWholeAndNeverLosesALevel) {
  testing::TempDir dir;
  const std::filesystem::path prefs = dir / "progress.db";
  std::mt19937 random(20240611);  // the moments differ from kill to kill, and from run to run not
  // A level takes about 1.5 s in the dev build: some runs die on the start screen, some in the
  // middle of a level, some after an advance.
  std::uniform_int_distribution<int> lifeMs(100, 3000);
  int highest = 1;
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

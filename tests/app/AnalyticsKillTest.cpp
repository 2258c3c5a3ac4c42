// The built `facet` program killed with SIGKILL while it has analytics events queued for a
// collector: once mid-run, once while its batch hangs at the collector. The next run delivers
// every event of the three runs, each once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/Records.h"
#include "support/LiveServer.h"

namespace facet::app {
namespace {

using namespace std::chrono_literals;

// `facet sim --autoplay --levels N --seed S --analytics URL` with its data folder in `home`.
pid_t StartSim(const std::filesystem::path& home, int levels, int seed, const std::string& collector) {
  const std::string levelsText = std::to_string(levels), seedText = std::to_string(seed);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(FACET_BINARY, FACET_BINARY, "sim", "--autoplay", "--levels", levelsText.c_str(), "--seed",
          seedText.c_str(), "--analytics", collector.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The events waiting in the queue file, as another reader sees it while the sim writes.
int Queued(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  int count = 0;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW) {
      count = sqlite3_column_int(read, 0);
    }
    sqlite3_finalize(read);
  }
  sqlite3_close(db);
  return count;
}

template <typename Ready>
void KillWhen(pid_t pid, Ready ready, const char* what) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!ready() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(ready()) << what;
  ::kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << what << ": the sim ended on its own first";
}

TEST(AnalyticsKillTest, KilledMidRunAndMidSendEveryEventArrivesOnce) {
  test::LiveServer collector(test::LiveServer::Scheme::Http);
  test::TempDir home;
  const std::filesystem::path queue = home / "facet-run/sim-analytics-queue.db";

  // Mid-run: some levels played, their events committed one by one, none sent yet.
  KillWhen(
      StartSim(home.path(), 50, 11, collector.Address("collect-hang")), [&] { return Queued(queue) >= 4; },
      "events queued mid-run");
  const int afterFirst = Queued(queue);
  // Mid-send: the run's end sends its batch, and the collector holds it without an answer.
  KillWhen(
      StartSim(home.path(), 1, 12, collector.Address("collect-hang")),
      [&] { return std::filesystem::exists(collector.folder() / "hanging"); }, "a batch on its way");
  const int afterSecond = Queued(queue);
  EXPECT_GT(afterSecond, afterFirst);
  EXPECT_TRUE(collector.Received().empty());

  pid_t last = StartSim(home.path(), 1, 13, collector.Address("collect"));
  int status = 0;
  waitpid(last, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Queued(queue), 0);

  // Each run is its own session, numbered from 1: every number once, none missing.
  std::map<std::string, std::vector<int>> numbers;
  std::size_t events = 0;
  std::string lastSession;
  for (const std::string& batch : collector.Received()) {
    std::optional<Json> parsed = ParseJson(batch);
    ASSERT_TRUE(parsed && parsed->is_array()) << batch;
    for (const Json& event : *parsed) {
      lastSession = event.value("session", "");
      numbers[lastSession].push_back(event.value("seq", 0));
      ++events;
    }
  }
  EXPECT_EQ(numbers.size(), 3u);
  // What the killed runs left queued, and the last run's own.
  EXPECT_EQ(events, static_cast<std::size_t>(afterSecond) + numbers[lastSession].size());
  for (const auto& [session, seqs] : numbers) {
    for (std::size_t i = 0; i < seqs.size(); ++i) {
      ASSERT_EQ(seqs[i], static_cast<int>(i) + 1) << "session " << session;
    }
  }
}

}  // namespace
}  // namespace facet::app

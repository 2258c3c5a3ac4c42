#include "platform/services/AnalyticsQueue.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Log.h"

namespace facet {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kFirstWait{1000};
constexpr std::chrono::milliseconds kLongestWait{60000};
constexpr std::chrono::milliseconds kGather{2000};

bool Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  log::Error("analytics: the queue: {}", error ? error : "unknown error");
  sqlite3_free(error);
  return false;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      log::Error("analytics: the queue: {}", sqlite3_errmsg(db));
      stmt = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

}  // namespace

std::unique_ptr<AnalyticsQueue> AnalyticsQueue::Open(const std::filesystem::path& file,
                                                     AnalyticsQueueOptions options) {
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    log::Error("analytics: cannot open the queue {}: {}; events are not kept", file.string(),
               db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 1000);
  if (!Exec(db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, line TEXT NOT NULL)")) {
    log::Error("analytics: the queue {} is unusable; events are not kept", file.string());
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<AnalyticsQueue>(new AnalyticsQueue(db, std::move(options)));
}

AnalyticsQueue::AnalyticsQueue(sqlite3* db, AnalyticsQueueOptions options)
    : db_(db), options_(std::move(options)) {
  if (options_.background && !options_.collector.empty()) sender_ = std::thread([this] { Run(); });
}

AnalyticsQueue::~AnalyticsQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (sender_.joinable()) sender_.join();
  sqlite3_close(db_);
}

void AnalyticsQueue::Record(const AnalyticsEvent& event) {
  const std::string line = ToJsonLine(event);
  std::size_t droppedNow = 0;
  {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO events (line) VALUES (?)");
    if (!insert.stmt) return;
    sqlite3_bind_text(insert.stmt, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert.stmt) != SQLITE_DONE) {
      log::Warn("analytics: cannot queue an event: {}", sqlite3_errmsg(db_));
      return;
    }
    // Past the bound the oldest go first.
    Statement trim(db_, "DELETE FROM events WHERE id <= (SELECT MAX(id) FROM events) - ?");
    if (trim.stmt) {
      sqlite3_bind_int64(trim.stmt, 1, static_cast<sqlite3_int64>(options_.maxEvents));
      if (sqlite3_step(trim.stmt) == SQLITE_DONE) droppedNow = static_cast<std::size_t>(sqlite3_changes(db_));
    }
    dropped_ += droppedNow;
    pending_ = true;
  }
  const std::size_t dropped = Dropped();
  if (droppedNow > 0 && (dropped == droppedNow || dropped % 1000 < droppedNow)) {
    log::Warn("analytics: the queue is full ({} events); {} oldest dropped so far", options_.maxEvents,
              dropped);
  }
  wake_.notify_all();
}

void AnalyticsQueue::Drop() {
  std::lock_guard lock(mutex_);
  Exec(db_, "DELETE FROM events");
}

std::size_t AnalyticsQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::size_t AnalyticsQueue::Queued() const {
  std::lock_guard lock(mutex_);
  Statement count(db_, "SELECT COUNT(*) FROM events");
  if (!count.stmt || sqlite3_step(count.stmt) != SQLITE_ROW) return 0;
  return static_cast<std::size_t>(sqlite3_column_int64(count.stmt, 0));
}

bool AnalyticsQueue::SendBatch(std::chrono::milliseconds timeout, bool* empty) {
  std::lock_guard sending(sending_);
  std::string body = "[";
  sqlite3_int64 last = 0;
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT id, line FROM events ORDER BY id LIMIT ?");
    if (!select.stmt) return false;
    sqlite3_bind_int64(select.stmt, 1, static_cast<sqlite3_int64>(options_.batchEvents));
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
      last = sqlite3_column_int64(select.stmt, 0);
      if (count++ > 0) body += ',';
      body += reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1));
    }
  }
  *empty = count == 0;
  if (count == 0) return true;
  body += ']';
  HttpOptions http = options_.http;
  http.timeout = std::min(http.timeout, timeout);
  HttpResponse response = HttpPostJson(options_.collector, body, http);
  if (!response.error.empty() || response.status < 200 || response.status > 299) {
    log::Warn("analytics: the collector {} did not take {} events ({}); they stay queued", options_.collector,
              count, response.error.empty() ? "status " + std::to_string(response.status) : response.error);
    return false;
  }
  std::lock_guard lock(mutex_);
  // Taken: these rows go (a Drop meanwhile may have removed them already).
  Statement remove(db_, "DELETE FROM events WHERE id <= ?");
  if (remove.stmt) {
    sqlite3_bind_int64(remove.stmt, 1, last);
    sqlite3_step(remove.stmt);
  }
  log::Info("analytics: {} events delivered to {}", count, options_.collector);
  return true;
}

bool AnalyticsQueue::Flush(std::chrono::milliseconds timeout) {
  if (options_.collector.empty()) return Queued() == 0;
  const auto end = Clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return Queued() == 0;
    bool empty = false;
    if (!SendBatch(left, &empty)) return false;
    if (empty) return true;
  }
}

void AnalyticsQueue::Run() {
  std::chrono::milliseconds backoff{0};
  std::unique_lock lock(mutex_);
  pending_ = true;  // what an earlier start left queued
  while (!stopping_) {
    if (backoff.count() > 0) {
      wake_.wait_for(lock, backoff, [this] { return stopping_; });
    } else {
      wake_.wait(lock, [this] { return stopping_ || pending_; });
      // A moment for the events that come together (a level's end) to go as one batch.
      wake_.wait_for(lock, kGather, [this] { return stopping_; });
    }
    if (stopping_) break;
    pending_ = false;
    lock.unlock();
    bool empty = false, taken = true;
    while (taken && !empty && !Stopping()) taken = SendBatch(options_.http.timeout, &empty);
    backoff = taken ? std::chrono::milliseconds{0} : std::clamp(backoff * 2, kFirstWait, kLongestWait);
    lock.lock();
  }
}

bool AnalyticsQueue::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

}  // namespace facet

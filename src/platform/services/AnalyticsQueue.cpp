/*
 * Keeps analytics events in a SQLite table and posts them to a collector from a background thread.
 * Record stores an event under mutex_ and wakes Run, which lets events gather and then calls
 * SendBatch until the queue is empty or a batch is refused. Flush drives the same SendBatch from
 * its caller's thread. Where both locks are needed, sending_ is taken before mutex_, and mutex_ is
 * released during the request so that recording does not wait for the network.
 */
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

// Runs one or more statements separated by semicolons and stops at the first that fails. SQLite
// allocates the message, so it must go back through sqlite3_free.
bool Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  log::Error("analytics: the queue: {}", error ? error : "unknown error");
  sqlite3_free(error);
  return false;
}

// Owns one prepared statement for a scope. After a failed prepare stmt is null, which callers must
// check before binding; finalizing null does nothing.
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

// One committed row per event; AUTOINCREMENT never gives an id twice, so ids grow.
class SqliteEventStore final : public EventStore {
 public:
  explicit SqliteEventStore(sqlite3* db) : db_(db) {}
  ~SqliteEventStore() override { sqlite3_close(db_); }
  SqliteEventStore(const SqliteEventStore&) = delete;
  SqliteEventStore& operator=(const SqliteEventStore&) = delete;

  bool Append(std::string_view line) override {
    Statement insert(db_, "INSERT INTO events (line) VALUES (?)");
    if (!insert.stmt) return false;
    // The length is passed because a string_view need not end in a zero byte. SQLITE_TRANSIENT
    // makes SQLite take its own copy.
    sqlite3_bind_text(insert.stmt, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert.stmt) == SQLITE_DONE) return true;
    log::Warn("analytics: cannot queue an event: {}", sqlite3_errmsg(db_));
    return false;
  }
  std::size_t DropOldest(std::size_t keep) override {
    // Works on ids, without counting rows: with a highest id of 10 and keep 3, ids up to 7 go and
    // 8, 9, 10 stay. This fits because rows leave only from the old end. On an empty table MAX is
    // null and nothing is deleted.
    Statement trim(db_, "DELETE FROM events WHERE id <= (SELECT MAX(id) FROM events) - ?");
    if (!trim.stmt) return 0;
    sqlite3_bind_int64(trim.stmt, 1, static_cast<sqlite3_int64>(keep));
    return sqlite3_step(trim.stmt) == SQLITE_DONE ? static_cast<std::size_t>(sqlite3_changes(db_)) : 0;
  }
  std::vector<Stored> Oldest(std::size_t count) override {
    std::vector<Stored> events;
    Statement select(db_, "SELECT id, line FROM events ORDER BY id LIMIT ?");
    if (!select.stmt) return events;
    sqlite3_bind_int64(select.stmt, 1, static_cast<sqlite3_int64>(count));
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
      // The text pointer is valid only until the next step, so the line is copied into a string
      // here.
      events.push_back({sqlite3_column_int64(select.stmt, 0),
                        reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1))});
    }
    return events;
  }
  void RemoveThrough(std::int64_t id) override {
    Statement remove(db_, "DELETE FROM events WHERE id <= ?");
    if (!remove.stmt) return;
    sqlite3_bind_int64(remove.stmt, 1, id);
    sqlite3_step(remove.stmt);
  }
  void Clear() override { Exec(db_, "DELETE FROM events"); }
  std::size_t Count() override {
    Statement count(db_, "SELECT COUNT(*) FROM events");
    if (!count.stmt || sqlite3_step(count.stmt) != SQLITE_ROW) return 0;
    return static_cast<std::size_t>(sqlite3_column_int64(count.stmt, 0));
  }

 private:
  sqlite3* db_;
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
    // A failed open usually still yields a handle that must be closed; closing null is harmless.
    sqlite3_close(db);
    return nullptr;
  }
  // Set before the first statement, so that a database locked by another connection is waited for,
  // up to a second, instead of failing at once.
  sqlite3_busy_timeout(db, 1000);
  if (!Exec(db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, line TEXT NOT NULL)")) {
    log::Error("analytics: the queue {} is unusable; events are not kept", file.string());
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns db and closes it; the failures above had to close it by hand. The
  // constructor is private, so make_unique cannot be used for the queue.
  return std::unique_ptr<AnalyticsQueue>(
      new AnalyticsQueue(std::make_unique<SqliteEventStore>(db), std::move(options)));
}

AnalyticsQueue::AnalyticsQueue(std::unique_ptr<EventStore> store, AnalyticsQueueOptions options)
    : options_(std::move(options)), batches_(std::move(store), options_) {
  // Started last, when the members Run uses are built. Without a collector or with background off
  // there is no thread, and events just wait.
  if (options_.background && !options_.collector.empty()) sender_ = std::thread([this] { Run(); });
}

AnalyticsQueue::~AnalyticsQueue() {
  {
    // Set under the lock so the sender cannot miss it between testing its condition and going to
    // sleep. The join then waits for a request in flight, which may take up to its timeout.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (sender_.joinable()) sender_.join();
}

void AnalyticsQueue::Record(const AnalyticsEvent& event) {
  {
    std::lock_guard lock(mutex_);
    batches_.Record(event);
    pending_ = true;
  }
  wake_.notify_all();
}

// Does not wait for a request in flight. Its answer later removes ids up to the batch's last,
// which cannot touch events queued since, because ids are never reused.
void AnalyticsQueue::Drop() {
  std::lock_guard lock(mutex_);
  batches_.Drop();
}

std::size_t AnalyticsQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return batches_.Dropped();
}

std::size_t AnalyticsQueue::Queued() const {
  std::lock_guard lock(mutex_);
  return batches_.Queued();
}

bool AnalyticsQueue::SendBatch(std::chrono::milliseconds timeout, bool* empty) {
  // Held through the whole send: otherwise Flush and the sender could both read the same oldest
  // batch and post it twice.
  std::lock_guard sending(sending_);
  EventBatches::Batch batch;
  {
    std::lock_guard lock(mutex_);
    batch = batches_.Next();
  }
  *empty = batch.count == 0;
  if (batch.count == 0) return true;
  HttpOptions http = options_.http;
  // Keeps a request within the caller's time: a Flush with 2000 ms left cuts a 5000 ms timeout to
  // 2000.
  http.timeout = std::min(http.timeout, timeout);
  const HttpResponse response = HttpPostJson(options_.collector, batch.body, http);
  std::lock_guard lock(mutex_);
  return batches_.Answered(batch, response);
}

bool AnalyticsQueue::Flush(std::chrono::milliseconds timeout) {
  // With nowhere to send, the answer is just whether anything is queued.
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
      // New events do not cut a back-off short; only stopping does. Otherwise each Record would
      // trigger another try at a collector that has just failed.
      wake_.wait_for(lock, backoff, [this] { return stopping_; });
    } else {
      wake_.wait(lock, [this] { return stopping_ || pending_; });
      wake_.wait_for(lock, EventBatches::kGather, [this] { return stopping_; });
    }
    if (stopping_) break;
    // Cleared before the lock is released, so an event recorded during the send sets it again and
    // is not left waiting for the next one.
    pending_ = false;
    lock.unlock();
    bool empty = false, taken = true;
    while (taken && !empty && !Stopping()) taken = SendBatch(options_.http.timeout, &empty);
    backoff = EventBatches::NextWait(backoff, taken);
    lock.lock();
  }
}

// Takes mutex_ itself, so it must not be called with that lock held; Run calls it only after
// unlocking.
bool AnalyticsQueue::Stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

}  // namespace facet

// Timed sequences: game steps that wait, then act, written as coroutines.
//
//   Sequence GameManager::ShowEndScreen() {
//     co_await Wait{1.0f};
//     endScreen->SetActive(true);
//   }
//   ...
//   Run(ShowEndScreen());
//
// A sequence belongs to the component that started it. It runs at once up to its first wait,
// then resumes in the frame's sequence step. Waits count scaled frame time, and the time a wait
// overshoots is passed on to the next wait, so chained timings do not drift by a frame.
// Deactivating or destroying the owner's object stops the sequence for good.
//
// Write sequences as member functions or free functions taking their arguments by value: a
// coroutine lambda's captures die with the lambda object.
//
// Nothing with a non-trivial destructor goes in a `co_await` operand: g++ 12 destroys such an
// operand's temporaries twice (a heap-use-after-free under AddressSanitizer). The awaitables below
// hold only numbers and plain pointers, so an operand cannot own anything. What a wait reads lives
// in the sequence's own frame (a local, or an argument taken by value) or in its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Assert.h"
#include "platform/Coroutine.h"
#include "platform/Handle.h"

namespace facet {

class Component;

// Wait this many seconds of scaled time. Zero or less waits one frame.
struct Wait {
  float seconds;
};
// Wait until the next frame's sequence step.
struct NextFrame {};
// Wait until a condition holds; it is checked once per frame, first when the wait begins.
//   co_await WaitUntil{request->done};                                  // a flag turns true
//   co_await WaitUntil{*machine, [](const Machine& m) { return m.level > 2; }};
// The test is a lambda without captures, applied to the subject: the operand holds only a plain
// function pointer and a pointer to the subject, which must outlive the wait.
class WaitUntil {
 public:
  explicit WaitUntil(const bool& flag)
      : test_([](const void* s) { return *static_cast<const bool*>(s); }), subject_(&flag) {}
  template <typename T, typename Test>
  requires(std::is_empty_v<Test>&& std::is_invocable_r_v<bool, Test, const T&>)
      WaitUntil(const T& subject, Test)
      : test_([](const void* s) { return Test{}(*static_cast<const T*>(s)); }), subject_(&subject) {}

  bool operator()() const { return test_(subject_); }

 private:
  bool (*test_)(const void*);
  const void* subject_;
};
static_assert(std::is_trivially_destructible_v<WaitUntil>, "a co_await operand must own nothing");

class Sequence {
 public:
  struct promise_type {
    enum class Pending { None, Time, Frame, Until };
    Pending pending = Pending::None;
    float remaining = 0;
    float credit = 0;  // time the last wait overshot
    std::optional<WaitUntil> until;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // A sequence that throws is a programmer's mistake: a debug build reports it and stops; a
    // release build ends that sequence alone.
    void unhandled_exception() { FACET_ASSERT(false && "a timed sequence threw an exception"); }

    struct TimeAwaiter {
      promise_type& p;
      float seconds;
      bool await_ready() {
        if (seconds > 0 && p.credit >= seconds) {
          p.credit -= seconds;
          return true;
        }
        return false;
      }
      void await_suspend(coro::coroutine_handle<>) {
        if (seconds > 0) {
          p.pending = Pending::Time;
          p.remaining = seconds - p.credit;
        } else {
          p.pending = Pending::Frame;
        }
        p.credit = 0;
      }
      void await_resume() {}
    };
    struct FrameAwaiter {
      promise_type& p;
      bool await_ready() { return false; }
      void await_suspend(coro::coroutine_handle<>) {
        p.pending = Pending::Frame;
        p.credit = 0;
      }
      void await_resume() {}
    };
    struct UntilAwaiter {
      promise_type& p;
      WaitUntil condition;
      bool await_ready() { return condition(); }
      void await_suspend(coro::coroutine_handle<>) {
        p.pending = Pending::Until;
        p.until = condition;
        p.credit = 0;
      }
      void await_resume() {}
    };

    TimeAwaiter await_transform(Wait w) { return {*this, w.seconds}; }
    FrameAwaiter await_transform(NextFrame) { return {*this}; }
    UntilAwaiter await_transform(WaitUntil w) { return {*this, w}; }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&&) = delete;
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine over to whoever runs it.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

// Identifies a running sequence; zero is none.
struct SequenceId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(SequenceId, SequenceId) = default;
};

// The world's runner of sequences.
class SequenceRunner {
 public:
  SequenceRunner() = default;
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;
  ~SequenceRunner();

  // Starts a sequence for its owner and runs it up to its first wait.
  SequenceId Start(Component* owner, ObjectId ownerObject, Sequence sequence);
  // The frame's sequence step: resumes every sequence whose wait is over.
  void Update(float dt);

  bool Running(SequenceId id) const;
  void Stop(SequenceId id);
  void StopOwnedBy(const Component* owner);
  void StopObject(ObjectId object);
  std::size_t Count() const;

 private:
  struct Entry {
    Sequence::Handle handle;
    ObjectId object;
    const Component* owner = nullptr;
    std::uint32_t id = 0;
    bool stopped = false;
  };
  void Resume(std::size_t index);
  void Mark(Entry& e);  // stopped: its frame goes at the next sweep
  void Sweep();

  std::vector<Entry> entries_;
  std::uint32_t nextId_ = 1;
  int depth_ = 0;            // > 0 while a sequence runs; frames are destroyed only outside
  bool anyStopped_ = false;  // an entry waits for the sweep
};

}  // namespace facet

// How much of the world's detail the page keeps: on a device that cannot keep up, smooth frames
// come before smooth edges, and before sharp ones.
//
// The GPU's cost is about every pixel of every mesh times the samples each pixel has. A phone
// whose GPU keeps up pays little for four samples at its full resolution; one that does not (or a
// browser rasterising in software) shows late frames. The detail then gives way one step at a
// time (kSteps): first the samples, the cheapest way back to a steady pace, then the size the
// world is drawn at, a step of each side at a time; the screen layer (text, buttons) is never
// part of it. Each step is for good: a page that took detail back would stutter again each time
// it tried.
//
// The watch looks at the real time between drawn frames: an interval over kLateMs missed the
// display's refresh at 60 Hz (at 120 Hz, two of them). Once kLateNeeded of the last kWindow
// intervals were late, a third of half a second, the stutter is steady and the next step is
// taken. Late frames one at a time between frames on time are stutter too, a judder the player
// sees each time: kStuttersNeeded separate ones (a late frame, or a run of them) among the last
// kLongWindow intervals, four seconds, take the step as well. The one after it needs a fresh run
// of late frames with that step in force: the watch starts again from nothing, warm-up included
// (the new target is made on the next frame). A hitch now and then (a collection of garbage, a
// level coming in) never adds up to a step.
//
// What says nothing about the device is left out: the first kWarmUp intervals (a GPU compiles
// and uploads on first use), and an interval over kPausedMs (a hidden or paused page, a stall).
// While the page does its start-up work a slice at a time, a slice that runs into the next
// frame's time may cost a busy frame (one whose own work, with the slice, went past kBusyFrameMs)
// one extra refresh on its own, so a late frame then counts only past kLateMs +
// kStartUpAllowanceMs. A frame with room to spare, or whose slice fitted in the time the browser
// had free, was made late by the device: it counts as ever, so a GPU that cannot draw the samples
// gives them up while the start-up goes on, not once it is done.
//
// Where the browser can time the GPU's work, the watch reads that as well (ObserveGpu): a GPU
// busy past kGpuBusyMs of a frame in kGpuBusyNeeded of the last kGpuWindow frames it timed cannot
// keep the pace, whatever the intervals say yet. It tells the GPU's share apart from the page's
// own work, so it decides in the first frames, while the start-up's slices still make the
// intervals hard to read. Frames drawn before the last step, the first kWarmUp timed after it,
// and a time past kPausedMs (a compile on first use) are left out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace facet::window {

// One step of the world's detail.
struct Detail {
  int samples;  // the renderer's own per pixel; 0: none
  float scale;  // of each side of the world's picture, stretched to the screen
};

class DetailWatch {
 public:
  static constexpr double kLateMs = 25;
  static constexpr double kStartUpAllowanceMs = 1000.0 / 60.0;
  static constexpr double kBusyFrameMs = 12;  // three quarters of a refresh at 60 Hz
  static constexpr double kPausedMs = 250;
  static constexpr int kWindow = 30;
  static constexpr int kLateNeeded = 10;
  static constexpr int kLongWindow = 240;
  static constexpr int kStuttersNeeded = 5;
  static constexpr int kWarmUp = 3;
  static constexpr double kGpuBusyMs = 15;  // nine tenths of a refresh at 60 Hz
  static constexpr int kGpuWindow = 15;
  static constexpr int kGpuBusyNeeded = 12;
  // From the most detail to the least. A side at 0.8 is two thirds of the pixels, at 0.67 under
  // half; below about 0.6 the world turns to mush on a phone held at arm's length.
  static constexpr std::array<Detail, 4> kSteps{{{4, 1.0f}, {0, 1.0f}, {0, 0.8f}, {0, 0.67f}}};
  static constexpr int kLowest = static_cast<int>(kSteps.size()) - 1;

  // Starts at step `first` (a GPU without samples to give starts at 1).
  explicit DetailWatch(int first = 0) : step_(first < 0 ? 0 : first > kLowest ? kLowest : first) {}

  // Takes the real milliseconds since the previous drawn frame, and when a slice of the start-up
  // work after that frame ran into this one's time, how long the frame's own work took with it
  // (0: none did). True exactly when the detail steps down: step() and detail() then say to what.
  bool Observe(double intervalMs, double slicedFrameMs = 0) {
    if (step_ == kLowest) return false;
    if (restart_) *this = DetailWatch(step_);
    if (warmUp_ < kWarmUp) {
      ++warmUp_;
      return false;
    }
    if (!(intervalMs >= 0 && intervalMs <= kPausedMs)) return false;  // NaN too
    const bool busyStartUp = slicedFrameMs > kBusyFrameMs;
    const bool late = intervalMs > kLateMs + (busyStartUp ? kStartUpAllowanceMs : 0);
    const bool stutter = late && !lastLate_;  // a late frame after one on time
    lastLate_ = late;
    // The ring holds the last kLongWindow; the last kWindow of them end at next_.
    if (counted_ >= kWindow) late_ -= Late(next_ - kWindow) ? 1 : 0;
    if (counted_ == kLongWindow) stutters_ -= Stutter(next_) ? 1 : 0;
    recent_[static_cast<std::size_t>(next_)] = static_cast<std::uint8_t>((late ? 1 : 0) | (stutter ? 2 : 0));
    late_ += late ? 1 : 0;
    stutters_ += stutter ? 1 : 0;
    next_ = (next_ + 1) % kLongWindow;
    if (counted_ < kLongWindow) ++counted_;
    if (late_ < kLateNeeded && stutters_ < kStuttersNeeded) return false;
    return StepDown();
  }

  // Takes the GPU's milliseconds for a frame drawn at step `drawnAt`, as they come in (a frame
  // or a few after it was drawn). True exactly when the detail steps down, as Observe.
  bool ObserveGpu(double gpuMs, int drawnAt) {
    if (step_ == kLowest) return false;
    if (restart_) *this = DetailWatch(step_);
    if (drawnAt != step_) return false;
    if (gpuWarmUp_ < kWarmUp) {
      ++gpuWarmUp_;
      return false;
    }
    if (!(gpuMs >= 0 && gpuMs <= kPausedMs)) return false;
    const bool busy = gpuMs > kGpuBusyMs;
    if (gpuCounted_ == kGpuWindow) gpuBusy_ -= gpuRecent_[static_cast<std::size_t>(gpuNext_)] ? 1 : 0;
    gpuRecent_[static_cast<std::size_t>(gpuNext_)] = busy;
    gpuBusy_ += busy ? 1 : 0;
    gpuNext_ = (gpuNext_ + 1) % kGpuWindow;
    if (gpuCounted_ < kGpuWindow) ++gpuCounted_;
    if (gpuBusy_ < kGpuBusyNeeded) return false;
    return StepDown();
  }

  // Index into kSteps of the detail in force.
  int step() const { return step_; }
  const Detail& detail() const { return kSteps[static_cast<std::size_t>(step_)]; }
  // Late intervals among the last kWindow counted since the last step.
  int late() const { return late_; }
  // Separate late frames or runs of them begun among the last kLongWindow counted since then.
  int stutters() const { return stutters_; }
  // Intervals counted since the last step, at most kLongWindow.
  int counted() const { return counted_; }
  // Frames among the last kGpuWindow timed since the last step whose GPU work was past
  // kGpuBusyMs, and how many were timed, at most kGpuWindow.
  int gpuBusy() const { return gpuBusy_; }
  int gpuCounted() const { return gpuCounted_; }

 private:
  bool StepDown() {
    ++step_;
    restart_ = true;  // the run that decided it stays readable until the next frame is told
    return true;
  }
  std::uint8_t Slot(int i) const {
    return recent_[static_cast<std::size_t>((i + kLongWindow) % kLongWindow)];
  }
  bool Late(int i) const { return (Slot(i) & 1) != 0; }
  bool Stutter(int i) const { return (Slot(i) & 2) != 0; }

  // A ring of the last kLongWindow counted, oldest at next_: 1 late, 2 a stutter began there.
  std::array<std::uint8_t, kLongWindow> recent_{};
  int step_ = 0;
  int next_ = 0, counted_ = 0, late_ = 0, stutters_ = 0, warmUp_ = 0;
  bool lastLate_ = false, restart_ = false;
  // The last kGpuWindow timed frames, oldest at gpuNext_: busy or not.
  std::array<bool, kGpuWindow> gpuRecent_{};
  int gpuNext_ = 0, gpuCounted_ = 0, gpuBusy_ = 0, gpuWarmUp_ = 0;
};

}  // namespace facet::window

// Whether the world keeps its antialiasing: on a device that cannot keep up, smooth frames come
// before smooth edges.
//
// Multisampling costs the GPU about the triangles times the samples. A phone whose GPU keeps up
// pays little for four samples; one that does not (or a browser rasterising in software) shows
// late frames, and giving the samples up is the cheapest way back to a steady pace. So the watch
// looks at the real time between drawn frames: an interval over kLateMs missed the display's
// refresh at 60 Hz (at 120 Hz, two of them). Once kLateNeeded of the last kWindow intervals were
// late, a third of half a second, the stutter is steady and the samples go, for good: a page that
// took them back would stutter again each time it tried. A hitch now and then (a collection of
// garbage, a level coming in) never adds up to that.
//
// What says nothing about the device is left out: the first kWarmUp intervals (a GPU compiles
// and uploads on first use), and an interval over kPausedMs (a hidden or paused page, a stall).
// While the page does its start-up work a slice a frame, that slice may cost a frame one extra
// refresh on its own, so a late frame then counts only past kLateMs + kStartUpAllowanceMs.
#pragma once

#include <array>
#include <cstddef>

namespace facet::window {

class SmoothEdgesWatch {
 public:
  static constexpr double kLateMs = 25;
  static constexpr double kStartUpAllowanceMs = 1000.0 / 60.0;
  static constexpr double kPausedMs = 250;
  static constexpr int kWindow = 30;
  static constexpr int kLateNeeded = 10;
  static constexpr int kWarmUp = 3;

  // Takes the real milliseconds since the previous drawn frame; `startUp`: that frame did a
  // slice of the start-up work. True exactly once, for the interval that decides the samples go.
  bool Observe(double intervalMs, bool startUp = false) {
    if (dropped_) return false;
    if (warmUp_ < kWarmUp) {
      ++warmUp_;
      return false;
    }
    if (!(intervalMs >= 0 && intervalMs <= kPausedMs)) return false;  // NaN too
    const bool late = intervalMs > kLateMs + (startUp ? kStartUpAllowanceMs : 0);
    bool& slot = recent_[static_cast<std::size_t>(next_)];
    if (counted_ == kWindow) late_ -= slot ? 1 : 0;
    slot = late;
    late_ += late ? 1 : 0;
    next_ = (next_ + 1) % kWindow;
    if (counted_ < kWindow) ++counted_;
    dropped_ = late_ >= kLateNeeded;
    return dropped_;
  }

  bool dropped() const { return dropped_; }
  // Late intervals among the last kWindow counted.
  int late() const { return late_; }

 private:
  std::array<bool, kWindow> recent_{};  // a ring of the last kWindow counted, oldest at next_
  int next_ = 0, counted_ = 0, late_ = 0, warmUp_ = 0;
  bool dropped_ = false;
};

}  // namespace facet::window

// Turns real time into whole fixed frames for a window or a page.
//
// Real seconds pile up in an accumulator; every full frame length in it is one fixed step. A
// stall (a dragged window, a slow disk) would otherwise come back as a burst of steps that moves
// everything at once, so at most `maxSteps` run per drawn frame and the time beyond that is
// dropped: the game slows down for a moment instead of teleporting.
//
// A frame's time is measured when the frame begins to run, which a busy page or system puts off
// by a millisecond or two, then makes up on the next: a display at the step's own rate would then
// give one frame no step and the next two, a stutter on screen. So a step runs once the time
// waiting is within kSlack of a whole step; what it ran early is owed and taken from the next
// frames' time, so the game keeps to real time all the same.
#pragma once

#include <algorithm>

namespace facet::window {

class FixedStepClock {
 public:
  explicit FixedStepClock(double step = 1.0 / 60.0, int maxSteps = 5) : step_(step), maxSteps_(maxSteps) {}

  static constexpr double kSlack = 1.0 / 8;  // of a step

  // Adds the real seconds since the last call; returns how many fixed steps to run now.
  int Advance(double realSeconds) {
    accumulator_ += std::max(realSeconds, 0.0);  // a clock that went backwards adds nothing
    const double due = step_ * (1 - kSlack);
    int steps = 0;
    while (accumulator_ >= due && steps < maxSteps_) {
      accumulator_ -= step_;
      ++steps;
    }
    if (accumulator_ >= due) accumulator_ = 0;  // capped: the backlog is dropped
    return steps;
  }

  // Real time waiting for the next step, in [0, step): none while a step ran early.
  double pending() const { return std::max(accumulator_, 0.0); }
  double step() const { return step_; }

 private:
  double step_;
  int maxSteps_;
  double accumulator_ = 0;
};

}  // namespace facet::window

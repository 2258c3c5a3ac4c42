// Turns real time into whole fixed frames for a window or a page.
//
// Real seconds pile up in an accumulator; every full frame length in it is one fixed step. A
// stall (a dragged window, a slow disk) would otherwise come back as a burst of steps that moves
// everything at once, so at most `maxSteps` run per drawn frame and the time beyond that is
// dropped: the game slows down for a moment instead of teleporting.
#pragma once

#include <algorithm>

namespace facet::window {

class FixedStepClock {
 public:
  explicit FixedStepClock(double step = 1.0 / 60.0, int maxSteps = 5) : step_(step), maxSteps_(maxSteps) {}

  // Adds the real seconds since the last call; returns how many fixed steps to run now.
  int Advance(double realSeconds) {
    accumulator_ += std::max(realSeconds, 0.0);  // a clock that went backwards adds nothing
    int steps = 0;
    while (accumulator_ >= step_ && steps < maxSteps_) {
      accumulator_ -= step_;
      ++steps;
    }
    if (accumulator_ >= step_) accumulator_ = 0;  // capped: the backlog is dropped
    return steps;
  }

  // Real time waiting for the next step, in [0, step).
  double pending() const { return accumulator_; }
  double step() const { return step_; }

 private:
  double step_;
  int maxSteps_;
  double accumulator_ = 0;
};

}  // namespace facet::window

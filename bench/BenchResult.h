// One machine-readable result line of a benchmark, for `./run bench` to gather into its table:
//
//   BENCH<tab>name<tab>value<tab>unit<tab>goal<tab>met
//
// `goal` is how the value is judged ("<= 12", ">= 1000") or "-" when it is a figure only; `met`
// is "yes", "no" or "-". The human-readable output of a benchmark stays as it is around these.
#pragma once

#include <cstdio>
#include <string>

namespace facet::bench {

enum class Goal { AtMost, AtLeast, None };

// Prints the line; returns whether the goal is met (true when there is none).
inline bool Result(const std::string& name, double value, const char* unit, Goal goal = Goal::None,
                   double target = 0) {
  const bool met = goal == Goal::None || (goal == Goal::AtMost ? value <= target : value >= target);
  char goalText[64] = "-";
  if (goal != Goal::None)
    std::snprintf(goalText, sizeof goalText, "%s %g", goal == Goal::AtMost ? "<=" : ">=", target);
  std::printf("BENCH\t%s\t%.4g\t%s\t%s\t%s\n", name.c_str(), value, unit, goalText,
              goal == Goal::None ? "-" : (met ? "yes" : "no"));
  std::fflush(stdout);
  return met;
}

}  // namespace facet::bench

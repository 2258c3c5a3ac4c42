// What each fuzzing harness does with one input, shared by the libFuzzer harnesses (fuzz/) and
// the regression test that replays every input that once failed (tests/fuzz/).
//
// A target feeds the input to one reader of outside text and then checks what the reader
// promises: a refused input says why, an accepted one writes back to text that reads the same.
// A broken promise aborts, so libFuzzer keeps the input; anything the sanitizers see does too.
#pragma once

#include <string_view>

namespace facet::fuzz {

void LevelReader(std::string_view input);      // check-level and the level file reader
void AuthoringReader(std::string_view input);  // an authoring scene, loaded and scanned for export
void RemoteDocument(std::string_view input);   // a remote document, every key read as the game does
void ReplayReader(std::string_view input);     // a replay file
void LevelBuilder(std::string_view input);     // a level file built into a course and stepped

struct Target {
  std::string_view name;
  void (*run)(std::string_view input);
};

inline constexpr Target kTargets[] = {
    {"level_reader", LevelReader},       {"authoring_reader", AuthoringReader},
    {"remote_document", RemoteDocument}, {"replay_reader", ReplayReader},
    {"level_builder", LevelBuilder},
};

// Sends the game's log lines nowhere: every refused input logs, and the fuzzer's own output is
// what matters.
void QuietLogs();

}  // namespace facet::fuzz

// Every input that once failed a fuzzing harness (fuzz/regressions/<harness>/), run through the
// harness's own target in this build, with its sanitizers: a fault that comes back fails here,
// without clang or libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Targets.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FuzzRegressionTest, EveryInputThatOnceFailedIsHandled) {
  const std::filesystem::path root = FACET_FUZZ_REGRESSIONS;
  test::LogCapture quiet;  // each of them is refused loudly
  int replayed = 0;
  for (const fuzz::Target& target : fuzz::kTargets) {
    const std::filesystem::path folder = root / target.name;
    if (!std::filesystem::is_directory(folder)) continue;
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    for (const std::filesystem::path& input : inputs) {
      SCOPED_TRACE(input.string());
      const auto start = std::chrono::steady_clock::now();
      target.run(ReadAll(input));
      ++replayed;
      // A reader that went quadratic or ran away would show as a slow case: reported, not timed.
      const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (seconds > 5) std::fprintf(stderr, "slow regression input (%.1f s): %s\n", seconds, input.c_str());
    }
  }
  EXPECT_GT(replayed, 0) << "no regression inputs under " << root;
}

}  // namespace
}  // namespace facet

/*
 * Checks which log lines reach the sink at each level, and that a line below the level costs no
 * formatting. The second check logs a value whose formatter counts its own calls.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "platform/Log.h"
#include "support/ServicesTestSupport.h"

namespace {

// Counts how often a log line formats it.
struct Costly {
  int* formatted;
};

}  // namespace

template <>
struct fmt::formatter<Costly> : fmt::formatter<int> {
  // Raises the counter through the pointer, then prints the new count, so the text itself tells
  // which formatting produced it.
  auto format(const Costly& c, fmt::format_context& ctx) const {
    ++*c.formatted;
    return fmt::formatter<int>::format(*c.formatted, ctx);
  }
};

namespace facet {
namespace {

TEST(LogTest, WritesTheLinesAtTheShownLevelAndAbove) {
  struct Case {
    LogLevel shown;
    int info, warnings, errors;  // lines that reach the sink, of one of each written
  };
  const Case cases[] = {
      {LogLevel::Info, 1, 1, 1},
      {LogLevel::Warning, 0, 1, 1},
      {LogLevel::Error, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shown));
    test::LogCapture log(c.shown);
    log::Info("platforms: {}", 2);
    log::Warn("tuning: {}", "odd");
    log::Error("level file: {}", "broken");
    EXPECT_EQ(log.Count(LogLevel::Info), c.info);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    EXPECT_EQ(log.Count(LogLevel::Error), c.errors);
  }
  EXPECT_EQ(log::Level(), LogLevel::Warning);  // the default, back after each capture
}

TEST(LogTest, AHiddenLineIsNotFormatted) {
  int formatted = 0;
  test::LogCapture log(LogLevel::Warning);
  // The same call is made twice, hidden and then shown. Only the second may format, so the single
  // captured line must read "contact 1".
  log::Info("contact {}", Costly{&formatted});
  EXPECT_EQ(formatted, 0);
  log::SetLevel(LogLevel::Info);
  log::Info("contact {}", Costly{&formatted});
  EXPECT_EQ(formatted, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "contact 1");
}

}  // namespace
}  // namespace facet

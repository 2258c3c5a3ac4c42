/*
 * Checks the two ways to build a Services bundle. The test bundle keeps its preferences in memory,
 * repeats itself for a given seed and records calls so they can be counted. The desktop bundle
 * works from a data folder, so a second bundle opened on the same folder must find what the first
 * one stored.
 */
#include "platform/services/Services.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

using test::LogCapture;
using test::TempDir;

TEST(ServicesTest, TestBundleIsInMemoryAndSeeded) {
  Services a = Services::ForTests(9);
  Services b = Services::ForTests(9);
  EXPECT_NE(dynamic_cast<MemoryPrefs*>(a.prefs.get()), nullptr);
  EXPECT_EQ(a.analytics->session(), b.analytics->session());
  EXPECT_EQ(a.random->Range(0, 1000000), b.random->Range(0, 1000000));

  // Calls go in through the service members and are read back through the recorder members, so
  // both must reach the same objects.
  a.analytics->LevelStarted(1);
  a.haptics->LightTap();
  ASSERT_EQ(a.analyticsEvents->events().size(), 1u);
  EXPECT_EQ(a.analyticsEvents->events()[0].timeMs, Services::kTestTimeMs);
  EXPECT_EQ(a.hapticTaps->taps(), 1);
  a.storeReview->RequestReview(nullptr);
  EXPECT_EQ(a.storeReviewCalls->requests(), 1);
}

TEST(ServicesTest, DesktopBundleKeepsEverythingInTheDataFolder) {
  TempDir dir;
  LogCapture logs;
  // The temporary stream closes at the end of this statement, so the config is on disk before the
  // bundle looks for it.
  std::ofstream(dir / "remote-config.json") << R"({"InterFirstLevel":5})";
  {
    Services services = Services::ForDesktop({.dataFolder = dir.path(), .seed = 3, .sound = false});
    EXPECT_NE(dynamic_cast<SqlitePrefs*>(services.prefs.get()), nullptr);
    EXPECT_EQ(services.remoteConfig->GetInt("InterFirstLevel", 2), 5);  // from the cache, before any level
    services.prefs->SetInt("Level", 2);
    services.analytics->LevelStarted(2);
  }
  // The first bundle is gone by now, so the level read here has to come from the folder.
  Services again = Services::ForDesktop({.dataFolder = dir.path(), .sound = false});
  EXPECT_EQ(again.prefs->GetInt("Level"), 2);
  EXPECT_TRUE(std::filesystem::exists(dir / "analytics.jsonl"));
  EXPECT_EQ(logs.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace facet

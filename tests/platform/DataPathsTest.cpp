/*
 * Checks how the default data folder is chosen from two given environment values, and that a file
 * path under an overridden folder comes with its missing parent folders created.
 */
#include "platform/DataPaths.h"

#include <gtest/gtest.h>

#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

TEST(DataPathsTest, DefaultFollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/ana", "/data/xdg/facet-run"},
      {nullptr, "/home/ana", "/home/ana/.local/share/facet-run"},
      {"", "/home/ana", "/home/ana/.local/share/facet-run"},
      {"relative/xdg", "/home/ana", "/home/ana/.local/share/facet-run"},  // relative XDG paths are ignored
      {nullptr, nullptr, "facet-run"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultDataFolder(c.xdg, c.home), c.folder);
}

TEST(DataPathsTest, OverriddenFolderIsCreatedOnDemand) {
  test::TempDir dir;
  SetDataFolder(dir / "nested" / "saves");
  EXPECT_EQ(DataFile("progress.db"), dir / "nested" / "saves" / "progress.db");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "nested" / "saves"));
  // The override outlives this test, so it is set back to empty rather than left pointing into the
  // temporary directory.
  SetDataFolder({});
}

}  // namespace
}  // namespace facet

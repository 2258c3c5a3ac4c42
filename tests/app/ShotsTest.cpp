// The moments worth a picture, found while the autoplayer plays the first level with an arena,
// and the sheet that lays the pictures out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Shots.h"
#include "app/Sim.h"
#include "content/MainScene.h"
#include "level/Keys.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "support/ServicesTestSupport.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace facet::app {
namespace {

TEST(ShotWatchTest, AnAutoplayedArenaLevelReachesEveryMomentInTheOrderItIsPlayed) {
  Services services = Services::ForTests(1);
  keys::Level.Set(*services.prefs, 6);  // level 6, the first with an arena, shows an offer too
  keys::LevelPref.Set(*services.prefs, 5);
  World world(&services);
  RegisterMainScene(world);
  world.LoadSceneNow(kMainScene);
  AutoPlayer player(AutoPlayerOptions{});
  ShotWatch watch;
  std::vector<std::size_t> order;
  int held = 0;
  for (int frame = 0; frame < 60 * 90 && !watch.AllTaken() && !watch.LevelOver(); ++frame) {
    if (watch.BeforeStep(world)) {
      ++held;
    } else {
      player.BeforeFrame(world);
    }
    world.Step();
    for (std::size_t moment : watch.AfterDraw(world)) order.push_back(moment);
  }
  auto position = [&](const char* name) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (std::string(kShotMoments[order[i]].name) == name) return static_cast<int>(i);
    }
    ADD_FAILURE() << name << " never came";
    return -1;
  };
  std::string taken;
  for (std::size_t moment : order) taken += std::string(kShotMoments[moment].name) + " ";
  ASSERT_TRUE(watch.AllTaken()) << "moments taken: " << taken << "; frame " << world.time().frame
                                << (watch.LevelOver() ? ", the level ended" : "");
  EXPECT_LT(position("start"), position("gates"));
  EXPECT_LT(position("gates"), position("arena"));
  EXPECT_LT(position("arena"), position("barrels"));
  EXPECT_LT(position("barrels"), position("win"));
  EXPECT_GT(held, 0);  // the screens waited for their pictures
}

TEST(ContactSheetTest, LaysTheMomentsOutInOrderAndMarksTheMissingOnes) {
  test::TempDir dir;
  // Two moments have pictures, in colours of their own; the rest never came.
  auto write = [&](std::size_t moment, unsigned char r, unsigned char g) {
    std::vector<unsigned char> px(54 * 96 * 3);
    for (std::size_t i = 0; i < px.size(); i += 3) px[i] = r, px[i + 1] = g, px[i + 2] = 0;
    ASSERT_TRUE(stbi_write_png(ShotFile(dir.path(), moment).string().c_str(), 54, 96, 3, px.data(), 54 * 3));
  };
  write(0, 200, 0);
  write(5, 0, 200);
  const auto sheet = dir / "sheet.png";
  ASSERT_TRUE(WriteContactSheet(dir.path(), sheet));

  int w = 0, h = 0, channels = 0;
  unsigned char* px = stbi_load(sheet.string().c_str(), &w, &h, &channels, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 4 * 270 + 5 * 12);  // four tiles of half a phone window a row
  EXPECT_EQ(h, 2 * (480 + 28) + 3 * 12);
  auto at = [&](int x, int y) { return px + (static_cast<std::size_t>(y) * w + x) * 3; };
  auto tileMiddle = [&](int i) { return at(12 + (i % 4) * 282 + 135, 12 + (i / 4) * 520 + 240); };
  EXPECT_EQ(tileMiddle(0)[0], 200);               // the first moment, top left
  EXPECT_EQ(tileMiddle(5)[1], 200);               // the sixth, second row
  EXPECT_EQ(tileMiddle(1)[0], tileMiddle(1)[1]);  // grey: never came
  EXPECT_EQ(tileMiddle(1)[1], tileMiddle(1)[2]);
  stbi_image_free(px);
}

}  // namespace
}  // namespace facet::app

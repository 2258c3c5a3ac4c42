// The recording tool: one listed object shown at a time, stepped with A and S.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ambient/ForVideo.h"
#include "platform/Input.h"
#include "support/SceneFixture.h"

namespace facet::test {
namespace {

class ForVideoTest : public SceneFixture {
 protected:
  ForVideo* tool = nullptr;
  std::vector<GameObject*> looks;

  void SetUp() override {
    tool = &world.CreateObject("ForVideo").AddComponent<ForVideo>();
    for (const char* name : {"LookA", "LookB", "LookC"}) {
      looks.push_back(&world.CreateObject(name));
      tool->objInside.emplace_back(looks.back());
    }
  }
  void Press(Key key) {
    world.input().QueueKeyDown(key);
    Step();
  }
  // Which looks are on, as a string of 0 and 1.
  std::string Shown() const {
    std::string out;
    for (const GameObject* o : looks) out += o->activeSelf() ? '1' : '0';
    return out;
  }
};

TEST_F(ForVideoTest, ShowsOneLookAtATimeAndNoneOutsideTheList) {
  Step();
  EXPECT_EQ(Shown(), "100");
  Press(Key::S);
  EXPECT_EQ(tool->curNum, -1);
  EXPECT_EQ(Shown(), "000");
  Press(Key::A);
  EXPECT_EQ(Shown(), "100");
  Press(Key::A);
  Press(Key::A);
  EXPECT_EQ(Shown(), "001");
  Press(Key::A);  // past the end: no wrap
  EXPECT_EQ(tool->curNum, 3);
  EXPECT_EQ(Shown(), "000");
  Press(Key::D);  // other keys leave it alone
  EXPECT_EQ(tool->curNum, 3);
  world.input().QueueKeyDown(Key::S);  // both in one frame: A wins
  world.input().QueueKeyDown(Key::A);
  Step();
  EXPECT_EQ(tool->curNum, 4);
}

TEST_F(ForVideoTest, ADestroyedLookKeepsItsPlaceInTheList) {
  world.DestroyNow(*looks[0]);
  looks.erase(looks.begin());
  Press(Key::A);
  EXPECT_EQ(Shown(), "10");  // index 1 is still LookB
}

}  // namespace
}  // namespace facet::test

// The demo scene as the window shows it: boxes that keep to the road and a gate that lights up
// while the shuttle is inside it.
#include <gtest/gtest.h>

#include <cmath>

#include "content/DemoScene.h"
#include "platform/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/SceneFixture.h"

namespace facet {
namespace {

class DemoSceneTest : public test::SceneFixture {
 protected:
  void SetUp() override {
    RegisterDemoScene(world);
    world.LoadSceneNow(kDemoScene);
  }
  GameObject& Named(std::string_view name) {
    GameObject* o = world.FindByName(name);
    if (!o) ADD_FAILURE() << "no object " << name;
    return o ? *o : world.CreateObject("missing");
  }
};

TEST_F(DemoSceneTest, TheGateIsLitExactlyWhileTheShuttleIsInsideIt) {
  GameObject& gate = Named("Gate");
  GameObject& shuttle = Named("Shuttle");
  const Material& look = gate.GetComponent<MeshRenderer>()->material;
  const Color idle = look.color;
  const float reach = 0.5f * (gate.lossyScale().z + shuttle.lossyScale().z);  // centres closer: overlapping
  int lit = 0, dark = 0;
  for (int frame = 0; frame < 360; ++frame) {
    // A frame's trigger step sees the places the frame before left.
    float gap = std::fabs(shuttle.position().z - gate.position().z);
    Step();
    if (std::fabs(gap - reach) < 0.05f) continue;  // grazing: either answer is right
    bool inside = gap < reach;
    EXPECT_EQ(look.color != idle, inside) << "frame " << frame << ", gap " << gap;
    ++(inside ? lit : dark);
  }
  EXPECT_GT(lit, 10);  // the shuttle went through, both ways, more than once
  EXPECT_GT(dark, 10);
}

TEST_F(DemoSceneTest, CruisersKeepTheirLanesAndStartOverAtTheFarEnd) {
  std::vector<GameObject*> cruisers;
  for (GameObject* o : world.roots()) {
    if (o->name() == "Cruiser") cruisers.push_back(o);
  }
  ASSERT_EQ(cruisers.size(), 4u);
  std::vector<float> lanes;
  for (GameObject* c : cruisers) lanes.push_back(c->position().x);
  int wraps = 0;
  std::vector<float> last(cruisers.size());
  for (std::size_t i = 0; i < cruisers.size(); ++i) last[i] = cruisers[i]->position().z;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    Step();
    for (std::size_t i = 0; i < cruisers.size(); ++i) {
      Vec3 p = cruisers[i]->position();
      EXPECT_EQ(p.x, lanes[i]);
      ASSERT_GE(p.z, 0.0f);
      ASSERT_LE(p.z, 40.0f);
      if (p.z < last[i]) ++wraps;
      last[i] = p.z;
    }
  }
  EXPECT_GE(wraps, 4);  // 30 s at 2 units/s or more: every cruiser went round at least once
  ASSERT_NE(world.mainCamera(), nullptr);
  EXPECT_TRUE(world.mainCamera()->gameObject().CompareTag("MainCamera"));
}

}  // namespace
}  // namespace facet

// The texture scrollers: each object moves its own copy of the material it started with.
#include <gtest/gtest.h>

#include "ambient/TextureMover.h"
#include "ambient/WaterScript.h"
#include "platform/render/MeshRenderer.h"
#include "support/SceneFixture.h"

namespace facet::test {
namespace {

class MaterialScrollTest : public SceneFixture {
 protected:
  // Each renderer gets a copy of this constant, so a surface that starts from the same look can
  // only differ afterwards through its own scroller.
  const Material shared{.texture = "stripes", .color = Color::Hex(0x34c6d3)};

  MeshRenderer& Surface(const char* name) {
    auto& r = world.CreateObject(name).AddComponent<MeshRenderer>();
    r.material = shared;
    return r;
  }
};

// The tolerance leaves room for float rounding over the many frames that make up the stepped
// seconds.
void ExpectOffset(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// After two seconds, speeds of 0.5 and 1 give an offset of 1 and 2, and -2 gives -4. The third
// surface has no mover, so it would show a write that reached the shared look.
TEST_F(MaterialScrollTest, TextureMoversScrollTheirOwnMaterialsApart) {
  MeshRenderer& a = Surface("ConveyorA");
  MeshRenderer& b = Surface("ConveyorB");
  MeshRenderer& still = Surface("Still");
  a.gameObject().AddComponent<TextureMover>().textureMoveSpeed = {0.5f, 1};
  b.gameObject().AddComponent<TextureMover>().textureMoveSpeed = {0, -2};
  StepSeconds(2);
  ExpectOffset(a.material.textureOffset, {1, 2});  // grows past one: textures repeat
  ExpectOffset(b.material.textureOffset, {0, -4});
  ExpectOffset(still.material.textureOffset, {0, 0});
  // Compared exactly, unlike the offsets above: the mover's own total and the material's must be
  // the same value, whatever rounding went into it.
  EXPECT_EQ(a.gameObject().GetComponent<TextureMover>()->currentOffset, a.material.textureOffset);
  EXPECT_EQ(a.material.color, shared.color);  // only the offset moves
}

// Over four seconds 0.25 gives 1 and -1 gives -4, and the same number has to appear in both the
// offset's y and the float property.
TEST_F(MaterialScrollTest, WaterMovesItsOffsetAndItsOffsetYTogether) {
  MeshRenderer& sea = Surface("Sea");
  MeshRenderer& lake = Surface("Lake");
  sea.gameObject().AddComponent<WaterScript>().yMoveSpeed = 0.25f;
  lake.gameObject().AddComponent<WaterScript>().yMoveSpeed = -1;
  StepSeconds(4);
  ExpectOffset(sea.material.textureOffset, {0, 1});
  EXPECT_NEAR(sea.material.GetFloat("_OffsetY"), 1, 1e-4f);
  ExpectOffset(lake.material.textureOffset, {0, -4});
  EXPECT_NEAR(lake.material.GetFloat("_OffsetY"), -4, 1e-4f);
  EXPECT_EQ(sea.material.floats.size(), 1u);  // set in place each frame, not appended
}

// Three seconds pass but the object is active for only two of them, so a speed of 1 ends at 2;
// counting the paused second would give 3.
TEST_F(MaterialScrollTest, ScrollersPauseWhileTheirObjectIsInactiveAndFindALateRenderer) {
  GameObject& o = world.CreateObject("Late");
  auto& mover = o.AddComponent<TextureMover>();  // before its renderer
  mover.textureMoveSpeed = {1, 0};
  auto& r = o.AddComponent<MeshRenderer>();
  StepSeconds(1);
  o.SetActive(false);
  StepSeconds(1);
  o.SetActive(true);
  StepSeconds(1);
  ExpectOffset(r.material.textureOffset, {2, 0});
}

}  // namespace
}  // namespace facet::test

// The arena's own parts: the field's layout, the stock display, the decoration that leaves.
#include <gtest/gtest.h>

#include <array>

#include "content/ArenaTemplate.h"
#include "minigame/MiniGameScript.h"
#include "minigame/MiniGameSetter.h"
#include "minigame/SingleDiamondMiniGame.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/render/AnimationPlayer.h"
#include "support/SceneFixture.h"

namespace facet::test {
namespace {

Template Plain(const char* name, const char* tag = "Untagged") {
  // The builder captures the tag as a bare pointer and may run long after Plain returns, so pass
  // string literals or text that outlives the template.
  return {name, [tag](GameObject& root) {
            root.SetTag(tag);
            root.AddComponent<SingleDiamondMiniGame>();
          }};
}

class ArenaTest : public SceneFixture {
 protected:
  // An arena root with a field setter below it, laid out by one frame.
  MiniGameScript& Arena(float columns, float rows) {
    GameObject& root = world.CreateObject("Arena");
    auto& arena = root.AddComponent<MiniGameScript>();
    GameObject& field = world.CreateObject("Field", &root);
    // Away from the origin, so the position test can tell offsets measured from the setter from
    // absolute positions.
    field.SetPosition({-1, 0, 5});
    auto& setter = field.AddComponent<MiniGameSetter>();
    setter.miniGameDiamondPrefab = Plain("FieldDiamond", "MiniGameDiamond");
    setter.xAmount = columns;
    setter.zAmount = rows;
    // These three lists are indexed by kind: entry 0 belongs to diamondNumber 0, and so on.
    setter.xDifs = {1, 2, 3};
    setter.zDifs = {1, 2, 4};
    setter.scales = {10, 20, 30};
    Step();
    return arena;
  }
  std::array<int, 3> Kinds() const {
    std::array<int, 3> n{};
    // diamondNumber is used as an index without a check, so it must be 0, 1 or 2.
    for (auto* d : world.FindAll<SingleDiamondMiniGame>()) ++n[static_cast<std::size_t>(d->diamondNumber)];
    return n;
  }
};

TEST_F(ArenaTest, TheFieldHoldsKindsByColumnAndByTheRowsLeft) {
  struct Case {
    float columns, rows;
    std::array<int, 3> kinds;
  };
  // Columns 0 to 3 hold kind 0, 4 to 6 kind 1, and the rest kind 2. Kind 1 needs more than 10 rows
  // left and kind 2 more than 17. So 12 x 18 gives 4 x 18 = 72, 3 x 8 = 24 and 5 x 1 = 5.
  const Case cases[] = {
      {9, 20, {80, 30, 6}},  // 4 x 20, 3 x 10, 2 x 3
      {9, 11, {44, 3, 0}},   // only the first row leaves 11
      {9, 10, {40, 0, 0}},  {9, 17, {68, 21, 0}},
      {4, 30, {120, 0, 0}}, {12, 18, {72, 24, 5}},  // columns beyond 8 still count, on column 8's place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    // Field diamonds have no parent, so destroying the arena at the end of a case leaves them
    // behind; without this sweep they would be counted in the next case.
    for (auto* d : world.FindAll<SingleDiamondMiniGame>()) world.DestroyNow(d->gameObject());
    MiniGameScript& arena = Arena(c.columns, c.rows);
    EXPECT_EQ(Kinds(), c.kinds);
    EXPECT_EQ(arena.totalDiamondAmounter, c.kinds[0] + c.kinds[1] + c.kinds[2]);
    world.DestroyNow(arena.gameObject());
  }
}

TEST_F(ArenaTest, FieldDiamondsStandAtTheirKindsSpacingAndScale) {
  Arena(9, 18);
  std::vector<Vec3> kind2;
  for (auto* d : world.FindAll<SingleDiamondMiniGame>()) {
    const GameObject& o = d->gameObject();
    EXPECT_EQ(o.parent(), nullptr);
    // Matches the scales set in the fixture: kind 0 has 10, kind 1 has 20, kind 2 has 30.
    EXPECT_FLOAT_EQ(o.localScale().x, 10.0f * static_cast<float>(d->diamondNumber + 1));
    if (d->diamondNumber == 2) kind2.push_back(o.position());
  }
  // Columns 7 and 8 of the only row with kind 2: 7 * 1 + 3 and 7 * 1 + 6 from the setter.
  ASSERT_EQ(kind2.size(), 2u);
  // The setter stands at x -1, so the offsets 10 and 13 end at 9 and 12. Row 0 adds nothing to its
  // z of 5.
  EXPECT_EQ(kind2[0], (Vec3{-1 + 10, 0, 5}));
  EXPECT_EQ(kind2[1], (Vec3{-1 + 13, 0, 5}));
}

TEST_F(ArenaTest, TheStockRevealsAlongZThenXThenUpAndStopsWhenItRunsOut) {
  GameObject& root = world.CreateObject("Arena");
  auto& arena = root.AddComponent<MiniGameScript>();
  GameObject& origin = world.CreateObject("Origin", &root);
  origin.SetPosition({2, 1, 0});
  arena.diamondStartPoision = Ref<GameObject>(&origin);
  arena.singleDiamondPrefab = Plain("Stock");
  arena.xAmount = 2;
  arena.yAmount = 2;
  arena.zAmount = 2;
  // Steps of 1, 10 and 100 make each coordinate tell which axis moved.
  arena.xDif = 1;
  arena.yDif = 10;
  arena.zDif = 100;
  Step();
  EXPECT_EQ(arena.collectedAmounts, (std::vector<int>{0, 0, 0}));
  ASSERT_EQ(arena.miniGameDiamonds.size(), 8u);
  // With two places per axis, index i stands for 4 * y + 2 * x + z. Index 3 is therefore x 1, z 1,
  // and index 4 is the first one a layer up, at height 1 + 10.
  const Vec3 expected[] = {{2, 1, 0}, {2, 1, 100}, {3, 1, 0}, {3, 1, 100}, {2, 11, 0}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(arena.miniGameDiamonds[i]->position(), expected[i]) << i;
    EXPECT_EQ(arena.miniGameDiamonds[i]->parent(), &origin);
  }
  // The whole stock is created at the start but at zero size; a feed reveals the next diamond and
  // creates none.
  for (const auto& d : arena.miniGameDiamonds) EXPECT_EQ(d->localScale(), Vec3::Zero());

  // The last two calls find all 8 revealed and must neither count on nor reach past the list.
  for (int i = 0; i < 10; ++i) arena.AddOne();  // more feeds than stock
  StepSeconds(0.3f);
  EXPECT_EQ(arena.dNummer, 8);
  for (const auto& d : arena.miniGameDiamonds) EXPECT_EQ(d->localScale(), Vec3::One());

  world.input().QueueKeyDown(Key::C);  // the developer key feeds one more: nothing left
  Step();
  EXPECT_EQ(arena.dNummer, 8);
}

TEST_F(ArenaTest, AStockWithAnEmptyAxisRevealsNothing) {
  GameObject& root = world.CreateObject("Arena");
  auto& arena = root.AddComponent<MiniGameScript>();
  arena.diamondStartPoision = Ref<GameObject>(&world.CreateObject("Origin", &root));
  arena.singleDiamondPrefab = Plain("Stock");
  arena.xAmount = 3;
  // One empty axis makes the product 3 * 0 * 3 zero, so AddOne meets an empty list and has to
  // leave the counter alone.
  arena.yAmount = 0;
  arena.zAmount = 3;
  Step();
  arena.AddOne();
  EXPECT_TRUE(arena.miniGameDiamonds.empty());
  EXPECT_EQ(arena.dNummer, 0);
}

TEST_F(ArenaTest, ClosingScalesTheDecorationAwayAndStopsItsAnimation) {
  GameObject& root = world.CreateObject("Arena");
  auto& arena = root.AddComponent<MiniGameScript>();
  GameObject& plain = world.CreateObject("Cover", &root);
  GameObject& animated = world.CreateObject("Sign", &root);
  auto& player = animated.AddComponent<AnimationPlayer>();
  GameObject& rail = world.CreateObject("Rail", &root);
  arena.closeObjects = {Ref<GameObject>(&plain), Ref<GameObject>(&animated)};
  arena.finalCloseObjects = {Ref<GameObject>(&rail)};
  Step();
  arena.CloseObjects();
  StepSeconds(0.25f);
  EXPECT_EQ(plain.localScale(), Vec3::Zero());
  EXPECT_EQ(animated.localScale(), Vec3::Zero());
  EXPECT_FALSE(player.enabled());
  // The pieces are only scaled to zero and stay active; code that looks for hidden decoration must
  // check the scale.
  EXPECT_TRUE(plain.activeSelf() && animated.activeSelf());
  // The two lists close separately: the first call must leave the final pieces at full size.
  EXPECT_EQ(rail.localScale(), Vec3::One());
  arena.FinalCloseObjects();
  StepSeconds(0.25f);
  EXPECT_EQ(rail.localScale(), Vec3::Zero());
}

TEST_F(ArenaTest, TheShippedArenaLaysOut116DiamondsAndAFullStripOfBodies) {
  GameObject& root = world.Spawn(content::MiniGameTemplate(), Vec3{0, 0, 100});
  Step();
  const auto& arena = *root.GetComponent<MiniGameScript>();
  // The sum of the three kinds below, 80 + 30 + 6, which is what the 9 x 20 field in the layout
  // test gives.
  EXPECT_EQ(arena.totalDiamondAmounter, 116);
  EXPECT_EQ(Kinds(), (std::array<int, 3>{80, 30, 6}));
  EXPECT_EQ(arena.diamondPositions.size(), 3u);
  EXPECT_EQ(arena.collectedTexts.size(), 3u);
  const auto bodies = world.FindAllWithTag("RoadCollectable");
  EXPECT_EQ(bodies.size(), 30u);
  for (const GameObject* b : bodies) {
    // The strip's limits are relative to the arena, which was spawned at z 100; the 0.01 allows
    // for float rounding.
    EXPECT_GE(b->position().z, 100 + content::kFeedStripStart - 0.01f);
    EXPECT_LE(b->position().z, 100 + content::kFeedStripEnd + 0.01f);
  }
  EXPECT_GE(arena.miniGameDiamonds.size(), bodies.size()) << "the stock shows every body of the strip";
}

}  // namespace
}  // namespace facet::test

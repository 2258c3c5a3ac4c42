/*
 * Exercises a finish line of barrels that empty under hits, both hand-wired through Line() and
 * spawned whole from the finish template. The line's fields are set first, and the next Step()
 * turns the power list into barrels, so tests step before they touch one. Hits then go through the
 * line to its front barrel or straight to a chosen one. The shared state is varilsInside, which
 * holds the standing barrels and shortens as they empty, so an index means a different barrel
 * later on. The best score and the remote power list come from the world's services, and must be
 * stored before the line starts.
 */
#include "finish/FinishSingleLiner.h"

#include <gtest/gtest.h>

#include <string>

#include "content/FinishTemplates.h"
#include "content/Templates.h"
#include "finish/FinalCollectable.h"
#include "finish/SingleVaril.h"
#include "level/Keys.h"
#include "platform/Collider.h"
#include "platform/render/TextLabel.h"
#include "platform/services/Services.h"
#include "runner/PlayerController.h"
#include "support/SceneFixture.h"

namespace facet::test {
namespace {

// The gauge's whole growth, from its starting scale to a full 2.518268. A barrel of power p gains
// kSpan / p on each hit, so p hits end exactly on full.
constexpr float kSpan = 2.518268f - SingleVaril::kGaugeStart;

// The three pointers stay null until Line() runs, and Barrel() relies on line being set. Tests
// that spawn the finish template leave them null and look up the liner in the spawned object
// instead.
class BarrelLineTest : public SceneFixture {
 protected:
  FinishSingleLiner* line = nullptr;
  GameObject* finalObject = nullptr;
  GameObject* marker = nullptr;

  // A line of the real barrels, `zDifference` 3, starting at z 10.
  FinishSingleLiner& Line(const char* powers = R"({"finalVarilPowers":[5,10,15]})") {
    // Builds the scene and wires the component without stepping, so a test can still change prefs
    // or fields before the barrels are laid out.
    GameObject& root = world.CreateObject("Line");
    GameObject& start = world.CreateObject("Start", &root);
    start.SetLocalPosition({0, 0, 10});
    finalObject = &world.CreateObject("FinalObject");
    // An x of 0.5 and a y of 1 make it visible that placing the object moves it along z alone.
    finalObject->SetPosition({0.5f, 1, 0});
    marker = &world.CreateObject("Marker");
    marker->SetPosition({0, 0.2f, 0});
    // A scale other than one shows whether the marker's pop returns to the marker's own size or
    // merely to one.
    marker->SetLocalScale(Vec3::One() * 2);
    line = &root.AddComponent<FinishSingleLiner>();
    line->singleVaril = content::FinishVarilTemplate();
    line->zDifference = 3;
    line->startVarilPosition = &start;
    line->defaultPowers = {"test powers", powers};
    line->finalObjectPlacer = true;
    line->finalObject = finalObject;
    line->highScoreSigner = marker;
    return *line;
  }
  // The index counts standing barrels from the front, not original places: once barrel 0 is
  // emptied, Barrel(0) is the one that was second. An index past the end throws through at().
  SingleVaril& Barrel(std::size_t i) { return *line->varilsInside.at(i); }
  static const std::string& Label(const SingleVaril& v) { return v.powerTexter()->text; }
  std::vector<std::string> Events() {
    std::vector<std::string> names;
    for (const AnalyticsEvent& e : world.services().analyticsEvents->events()) names.push_back(e.name);
    return names;
  }
};

TEST_F(BarrelLineTest, TheLineLaysOutTheRemotePowersAndPlacesTheFinalObject) {
  // The remote value is itself a JSON text inside a JSON string, hence the escaped quotes. It has
  // to be loaded before the line starts, because the layout reads it then.
  ASSERT_TRUE(world.services().remoteConfig->LoadDocument(
      R"({"FinalVarilPowers": "{\"finalVarilPowers\":[5,10,15]}"})"));
  Line(R"({"finalVarilPowers":[1]})");  // the remote list wins over the shipped one
  Step();
  ASSERT_EQ(line->varilsInside.size(), 3u);
  const char* labels[] = {"5", "10", "15"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SingleVaril& v = Barrel(i);
    EXPECT_EQ(v.zNumber, static_cast<int>(i));
    EXPECT_EQ(v.fsl.get(), line);
    // With a start at z 10 and a spacing of 3, the barrels stand at z 10, 13 and 16.
    EXPECT_NEAR(Distance(v.gameObject().position(), Vec3{0, 0, 10 + 3 * static_cast<float>(i)}), 0, 1e-5f);
    EXPECT_EQ(Label(v), labels[i]);
    EXPECT_TRUE(v.gameObject().CompareTag("FinalVaril"));
  }
  // The last barrel is at 10 + 3 * 2 = 16, and 16 + 14 gives 30.
  EXPECT_NEAR(Distance(finalObject->position(), Vec3{0.5f, 1, 30}), 0, 1e-5f);  // 14 beyond the last
  EXPECT_FALSE(marker->activeSelf());                                           // no best score yet
}

TEST_F(BarrelLineTest, TheMarkerShowsTheBestScoreOfEarlierRuns) {
  keys::HighScore.Set(*world.services().prefs, 2);
  Line();
  Step();
  EXPECT_TRUE(marker->activeSelf());
  // A best score of 2 points at barrel 2, at z 10 + 6 = 16, and the marker stands 2 beyond it at z
  // 18. There is no vehicle here, so x stays at 0.
  EXPECT_NEAR(Distance(marker->position(), Vec3{0, 0.2f, 10 + 3 * 2 + 2}), 0, 1e-5f);
}

TEST_F(BarrelLineTest, HitsCountOneEachFillTheGaugeAndEmptyTheBarrel) {
  Line();
  Step();
  SingleVaril& first = Barrel(0);
  SingleVaril& second = Barrel(1);
  // The money and its landing point are taken before the first hit, because emptying the barrel
  // detaches the money and shrinks the barrel to zero.
  GameObject& money = *first.moneyInside;
  const Vec3 landing = first.moneyFallPosition->position();
  for (int hit = 1; hit <= 5; ++hit) {
    SCOPED_TRACE(hit);
    line->GetHit();
    EXPECT_EQ(Label(first), std::to_string(5 - hit));
    // The target scale changes at once with the hit: after hit 2 of 5 it is the start plus two
    // fifths of kSpan. The visible fill follows over time, so it is compared only after the
    // quarter second below.
    EXPECT_NEAR(first.currentScale(), SingleVaril::kGaugeStart + kSpan * static_cast<float>(hit) / 5, 1e-5f);
    StepSeconds(0.25f);
    EXPECT_NEAR(first.fillVaril->localScale().z, first.currentScale(), 1e-5f);
  }
  EXPECT_FALSE(first.active());
  EXPECT_FALSE(first.GetComponent<Collider>()->enabled());
  // The emptied barrel leaves the list on the hit that empties it, before its shrink has ended, so
  // the next line hit already finds the second barrel at the front.
  ASSERT_EQ(line->varilsInside.size(), 2u);
  EXPECT_EQ(line->varilsInside[0].get(), &second);
  StepSeconds(0.6f);
  EXPECT_EQ(first.gameObject().localScale(), Vec3::Zero());
  EXPECT_EQ(money.parent(), nullptr);
  EXPECT_NEAR(Distance(money.position(), landing), 0, 1e-4f);
  // An emptied barrel ignores hits; the line's next hit reaches the barrel behind.
  first.GetHit();
  // This hit bypasses the line and goes to the removed barrel itself; its power stays at 0 instead
  // of falling to -1.
  EXPECT_FLOAT_EQ(first.power, 0);
  line->GetHit();
  EXPECT_EQ(Label(second), "9");
  // One barrel of three is gone, so the reached place is 3 - 2 = 1, which is also the zNumber of
  // the barrel now in front.
  EXPECT_EQ(line->ReachedPlace(), 1);
}

TEST_F(BarrelLineTest, AWobbleIsNotRestartedWhileItRuns) {
  Line();
  Step();
  // The hits go straight to the last barrel rather than through the line, which would send them to
  // the front one.
  SingleVaril& v = Barrel(2);
  GameObject& body = *v.scaleVariler;
  const Vec3 rest = body.localScale();
  v.GetHit();
  StepSeconds(0.15f);
  const float high = body.localScale().y;
  EXPECT_GT(high, rest.y);
  v.GetHit();
  v.GetHit();
  // Hits during a wobble still count in full: 15 less three hits is 12. Only the animation ignores
  // them.
  EXPECT_EQ(Label(v), "12");
  Step();
  // One frame after the extra hits the body must be no lower than before them; a wobble begun
  // again from its rest scale would have dropped here.
  EXPECT_GE(body.localScale().y, high);  // the first wobble goes on rising
  StepSeconds(0.3f);
  EXPECT_FALSE(v.shaking());
  EXPECT_NEAR(body.localScale().y, rest.y, 1e-5f);
  EXPECT_NEAR(body.localScale().z, rest.z, 1e-5f);
}

// The touches share one line and one prefs store, so their order matters: the 2 stored by the
// second touch is the score that the third, at barrel 1, fails to beat.
TEST_F(BarrelLineTest, TheBestScoreOnlyGrowsAndBarrelZeroIsNeverStored) {
  PrefsStore& prefs = *world.services().prefs;
  keys::Level.Set(prefs, 7);
  GameObject& vehicle = world.CreateObject("Vehicle");
  // The vehicle's x of 1.2 is what the marker should take on when it is moved, while the marker
  // keeps its own height of 0.2 rather than the vehicle's 0.6.
  vehicle.SetPosition({1.2f, 0.6f, 0});
  vehicle.AddComponent<PlayerController>();
  Line();
  Step();
  struct Touch {
    int barrel;
    int best;       // stored after
    bool markerOn;  // shown after
    float markerZ;  // where it stands when shown
  };
  const Touch touches[] = {
      {0, 0, false, 0},          // barrel 0: no marker, nothing stored
      {2, 2, true, 10 + 6 + 2},  // beaten: 2 beyond barrel 2, under the vehicle
      {1, 2, true, 10 + 6 + 2},  // not beaten: only the event
  };
  for (const Touch& t : touches) {
    SCOPED_TRACE(t.barrel);
    // Cleared for each touch, so that the list compared below holds this touch's event alone. The
    // event is sent even when no score is stored.
    world.services().analyticsEvents->Clear();
    line->SetHighScore(t.barrel);
    ASSERT_EQ(Events(), std::vector<std::string>{"level_end_gate_reached" + std::to_string(t.barrel)});
    EXPECT_EQ(world.services().analyticsEvents->events()[0].level, 7);
    EXPECT_EQ(keys::HighScore.Get(prefs), t.best);
    EXPECT_EQ(marker->activeSelf(), t.markerOn);
    // Gives the marker's pop time to end; its scale is only comparable with the original
    // afterwards.
    StepSeconds(0.25f);
    if (t.markerOn) {
      EXPECT_NEAR(Distance(marker->position(), Vec3{1.2f, 0.2f, t.markerZ}), 0, 1e-5f);
      EXPECT_EQ(marker->localScale(), Vec3::One() * 2);  // popped back to its own scale
    }
  }
}

// Doubling works on the power left, not on the starting power: the barrel at 9 becomes 18 and the
// untouched 15 becomes 30. The second call must change nothing, or they would read 36 and 60.
TEST_F(BarrelLineTest, TheDoubleShotRaisesTheStandingBarrelsOnce) {
  Line();
  Step();
  for (int i = 0; i < 5; ++i) line->GetHit();  // barrel 0 emptied
  line->GetHit();                              // barrel 1 at 9
  SingleVaril& second = Barrel(0);
  SingleVaril& third = Barrel(1);
  const float gaugeNow = second.currentScale();
  for (int call = 0; call < 2; ++call) line->DoubleShotOpened();
  EXPECT_TRUE(line->doubled());
  EXPECT_FLOAT_EQ(second.power, 18);
  EXPECT_FLOAT_EQ(third.power, 30);
  EXPECT_EQ(Label(second), "18");
  EXPECT_EQ(Label(third), "30");
  // The gauge keeps what it has, and the rest is spread over the new count. One hit of ten filled
  // a tenth, so the remaining 0.9 * kSpan over 18 hits is kSpan / 20 each.
  EXPECT_NEAR(second.scaleAddAmonter(), (SingleVaril::kGaugeStart + kSpan - gaugeNow) / 18, 1e-6f);
}

// This barrel has no line behind it, so the test sets its power and calls SetPower() itself before
// the first step. The money's collider stays off through the first of two hits and comes on with
// the hit that empties the barrel.
TEST_F(BarrelLineTest, AnInGameBarrelKeepsItsRewardUntilEmptied) {
  GameObject& o = world.Spawn(content::InGameVarilTemplate(), Vec3{0, 0, 20});
  auto& v = *o.GetComponent<SingleVaril>();
  v.power = 2;
  v.SetPower();
  Step();
  Collider& reward = *v.moneyInside->GetComponent<Collider>();
  EXPECT_TRUE(v.moneyInside->CompareTag("InGameVarilReward"));
  EXPECT_FALSE(reward.enabled());
  EXPECT_EQ(Label(v), "2");
  v.GetHit();
  EXPECT_FALSE(reward.enabled());
  v.GetHit();
  EXPECT_TRUE(reward.enabled());
  EXPECT_FALSE(v.active());
  StepSeconds(0.7f);
  EXPECT_NEAR(Distance(v.moneyInside->position(), v.moneyFallPosition->position()), 0, 1e-4f);
}

// A power of zero cannot divide the gauge, so the single step is the whole of kSpan and one hit
// both fills the gauge and empties the barrel.
TEST_F(BarrelLineTest, ABarrelWithNoPowerFillsItsGaugeOnItsOnlyHit) {
  Line(R"({"finalVarilPowers":[0,3]})");
  Step();
  SingleVaril& empty = Barrel(0);
  EXPECT_FLOAT_EQ(empty.scaleAddAmonter(), kSpan);
  line->GetHit();
  EXPECT_FALSE(empty.active());
  EXPECT_NEAR(empty.currentScale(), SingleVaril::kGaugeStart + kSpan, 1e-5f);
}

// Checks the order along z that a run depends on: barrels, then collectables, then the winner,
// with the end area reaching past it. Distances are taken from the spawned objects, so the shipped
// power list may change length as long as it keeps three entries.
TEST_F(BarrelLineTest, TheFinishStandsItsLineArrangementAndWinnerInOrder) {
  GameObject& finish = world.Spawn(content::FinishTemplate(), Vec3{0, 0, 100});
  Step();
  auto& liner = *finish.GetComponentInChildren<FinishSingleLiner>();
  const std::size_t count = liner.pl.finalVarilPowers.size();
  ASSERT_GE(count, 3u);
  ASSERT_EQ(liner.varilsInside.size(), count);
  const float last = liner.varilsInside.back()->gameObject().position().z;
  EXPECT_FLOAT_EQ(liner.varilsInside.front()->gameObject().position().z, 100 + content::kBarrelLineStart);
  EXPECT_FLOAT_EQ(liner.finalObject->position().z, last + FinishSingleLiner::kFinalObjectGap);
  const auto collectables = liner.finalObject->GetComponentsInChildren<FinalCollectable>();
  EXPECT_EQ(collectables.size(), 3u * static_cast<std::size_t>(content::kArrangementRows));
  float farthest = 0;
  for (const FinalCollectable* c : collectables) {
    const Vec3 p = c->gameObject().position();
    EXPECT_GT(p.z, last);
    EXPECT_LE(std::fabs(p.x), content::kRoadWidth / 2);  // in the road, where bullets fly
    farthest = std::max(farthest, p.z);
  }
  const GameObject* winner = world.FindWithTag("Winner");
  ASSERT_NE(winner, nullptr);
  EXPECT_GT(winner->position().z, farthest);
  const GameObject* area = finish.FindChild("FinalAlani");
  // Half the collider's depth is added to its centre to get the far edge, which has to lie beyond
  // the winner.
  EXPECT_GT(area->position().z + area->GetComponent<BoxCollider>()->size().z / 2, winner->position().z);
}

// Only a vehicle that emptied the whole line reaches the "Winner" volume: that scores the line.
TEST_F(BarrelLineTest, ReachingTheWinnerScoresTheClearedLine) {
  GameObject& finish = world.Spawn(content::FinishTemplate(), Vec3{0, 0, 100});
  Step();
  auto& liner = *finish.GetComponentInChildren<FinishSingleLiner>();
  // Saved now because emptying the line leaves varilsInside at size zero.
  const int count = static_cast<int>(liner.varilsInside.size());
  GameObject& vehicle = world.CreateObject("Vehicle");
  vehicle.SetTag("Player");
  vehicle.AddComponent<BoxCollider>(Vec3{1, 1, 1}).SetTrigger(true);
  const Vec3 winner = world.FindWithTag("Winner")->position();
  // Stops 3 short of the winner for one step and then moves onto it, so each call is a new entry
  // into the trigger. Without the first stop the second drive would start already inside.
  auto drive = [&] {
    vehicle.SetPosition(winner - Vec3{0, 0, 3});
    Step();
    vehicle.SetPosition(winner);
    Step();
  };
  drive();  // with barrels standing (a hand-placed vehicle): nothing is scored
  EXPECT_EQ(keys::HighScore.Get(*world.services().prefs), 0);
  while (!liner.varilsInside.empty()) liner.GetHit();
  EXPECT_EQ(liner.ReachedPlace(), count);
  drive();
  EXPECT_EQ(keys::HighScore.Get(*world.services().prefs), count);
  EXPECT_EQ(Events().back(), "level_end_gate_reached" + std::to_string(count));
}

}  // namespace
}  // namespace facet::test

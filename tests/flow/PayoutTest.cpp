// The win screen's payout: the swinging arrow and its multiplier, the plain and the multiplied
// continue, the coin burst that credits "Coin" once and then advances, the gain labels and the
// in-game barrel reward bar.
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <set>

#include "content/FinishTemplates.h"
#include "flow/AdManager.h"
#include "flow/ArrowAnimEvent.h"
#include "level/Keys.h"
#include "platform/render/AnimationPlayer.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

class PayoutTest : public RunFixture {
 protected:
  AdService& ads = *world.services().ads;

  // The level won with `gained` coins, its win screen fully grown.
  void WinWith(int gained) {
    Load();
    StartRun();
    gm().moneyGainedInLevel = gained;
    gm().WinGame();
    StepSeconds(1.3f);
  }
  GameObject& Button(const char* name) { return *gm().winCanvas->FindChild(name); }
  UiButton& Press(const char* name) { return *Button(name).GetComponent<UiButton>(); }
  AnimationPlayer& Arrow() { return *gm().rewardedArrowAnimator; }
  // Holds the arrow over a zone, as a player who stops it there.
  void StopArrowOn(int multiplier) {
    Arrow().speed = 0;
    auto& zones = *Arrow().gameObject().GetComponent<ArrowAnimEvent>();
    if (multiplier == 3) zones.XThree();
    if (multiplier == 5) zones.XFive();
    if (multiplier == 1) zones.XOne();
  }
  // Frames until the level scene is loaded again, at most `limit`.
  int FramesUntilAdvance(int limit) {
    const Ref<GameManager> level(&gm());
    for (int frame = 1; frame <= limit; ++frame) {
      Step();
      if (!level) return frame;
    }
    return -1;
  }
  // Coins of the burst on screen: flying out under the win screen, or home under the counter.
  int CoinsInFlight() {
    int n = 0;
    for (GameObject* parent : {gm().winCanvas.get(), &gm().coinText->gameObject()}) {
      for (GameObject* c : parent->children()) n += c->name() == "Money" ? 1 : 0;
    }
    return n;
  }
};

TEST_F(PayoutTest, EachContinuePaysItsAmountOnceAndAdvances) {
  struct Case {
    const char* what;
    int gained, multiplier;
    bool rewarded;
    const char* shown;  // the amount on the pressed button
    int paid;
  };
  const Case cases[] = {
      {"plain, the arrow's multiplier ignored", 37, 3, false, "37$", 37},
      {"multiplied at X3", 37, 3, true, "111$", 111},
      {"multiplied at X5", 37, 5, true, "185$", 185},
      {"nothing gained still plays and advances", 0, 5, true, "0$", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetRemote(R"({"FreeReward": 1})");  // the advertisement's own path is in AdManagerTest
    keys::Coin.Set(prefs(), 100);
    keys::Level.Set(prefs(), 1);
    WinWith(c.gained);
    StopArrowOn(c.multiplier);
    EXPECT_EQ((c.rewarded ? gm().multipliedMoneyText : gm().normalMoneyText)->text, c.shown);

    Tap(Button(c.rewarded ? content::kNextRewardedButton : content::kNextButton));
    EXPECT_FALSE(Press(content::kNextButton).interactable);
    EXPECT_FALSE(Press(content::kNextRewardedButton).interactable);
    Tap(Button(content::kNextRewardedButton));  // a second press: nothing more
    Tap(Button(content::kNextButton));
    StepSeconds(0.4f);
    EXPECT_EQ(keys::Coin.Get(prefs()), 100) << "credited when the first coin lands, not before";
    StepSeconds(0.3f);
    EXPECT_EQ(keys::Coin.Get(prefs()), 100 + c.paid);
    StepSeconds(0.7f);
    EXPECT_EQ(gm().coinText->text, std::to_string(100 + c.paid)) << "the counter has counted up";
    EXPECT_EQ(keys::Coin.Get(prefs()), 100 + c.paid) << "every later coin lands without paying";
    EXPECT_GT(FramesUntilAdvance(60), 0);
    EXPECT_EQ(keys::Level.Get(prefs()), 2);
    EXPECT_EQ(keys::Coin.Get(prefs()), 100 + c.paid);
  }
}

// Counters stop at the top of their range rather than wrap: a save at the top stays there.
TEST_F(PayoutTest, ASaveAtTheTopStaysAtTheTop) {
  SetRemote(R"({"FreeReward": 1})");
  keys::Coin.Set(prefs(), INT_MAX - 10);
  keys::Level.Set(prefs(), INT_MAX);
  WinWith(INT_MAX / 2);
  StopArrowOn(5);
  EXPECT_EQ(gm().multipliedMoneyText->text, std::to_string(INT_MAX) + "$");
  Tap(Button(content::kNextRewardedButton));
  EXPECT_GT(FramesUntilAdvance(200), 0);
  EXPECT_EQ(keys::Coin.Get(prefs()), INT_MAX);
  EXPECT_EQ(keys::Level.Get(prefs()), INT_MAX);
}

TEST_F(PayoutTest, TheBurstFliesFifteenToNineteenCoinsAndAdvancesAfterItsLastOne) {
  std::vector<int> seen;
  for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    world.services().random->Seed(seed);
    keys::Level.Set(prefs(), 1);
    WinWith(10);
    Tap(Button(content::kNextButton));
    StepSeconds(1.0f);  // every coin is out
    const int coins = CoinsInFlight();
    EXPECT_GE(coins, 15);
    EXPECT_LE(coins, 19);
    seen.push_back(coins);
    // The advance comes 0.1 s per coin plus 0.3 s after the press, one second of which is gone.
    const int expected = static_cast<int>(std::lround((0.1f * static_cast<float>(coins) + 0.3f - 1.0f) * 60));
    EXPECT_NEAR(FramesUntilAdvance(120), expected, 2);
  }
  EXPECT_NE(*std::min_element(seen.begin(), seen.end()), *std::max_element(seen.begin(), seen.end()))
      << "the count is drawn, not fixed";
}

TEST_F(PayoutTest, TheArrowsMultiplierIsTheZoneItIsOverAndStopsWithIt) {
  WinWith(10);
  // The zones as the screen lays them out: the bar's children with their "X" labels.
  struct Span {
    float from, to;
    int multiplier;
  };
  std::vector<Span> zones;
  GameObject& bar = *Arrow().gameObject().parent();
  for (GameObject* child : bar.children()) {
    auto* label = child->FindChild("Label") ? child->FindChild("Label")->GetComponent<UiLabel>() : nullptr;
    if (!label) continue;
    const float x = child->localPosition().x;
    const float half = child->GetComponent<UiRect>()->size().x / 2 + 3;  // the gaps between zones
    zones.push_back({x - half, x + half, std::stoi(label->text.substr(1))});
  }
  ASSERT_EQ(zones.size(), 5u);
  auto under = [&](float x) -> std::optional<int> {
    for (const Span& z : zones) {
      if (x > z.from + 1 && x < z.to - 1) return z.multiplier;
    }
    return std::nullopt;  // too near a border to tell
  };

  std::set<int> met;
  for (int frame = 0; frame < 180; ++frame) {  // more than one sweep there and back
    Step();
    const float x = Arrow().gameObject().localPosition().x;
    if (auto m = under(x)) {
      ASSERT_EQ(gm().bonusMultiplier, *m) << "at x " << x << ", frame " << frame;
      met.insert(*m);
    }
    ASSERT_EQ(gm().multipliedMoneyText->text, std::to_string(10 * gm().bonusMultiplier) + "$");
  }
  EXPECT_EQ(met, (std::set<int>{1, 3, 5}));

  Arrow().speed = 0;
  const float stoppedAt = Arrow().gameObject().localPosition().x;
  const int multiplier = gm().bonusMultiplier;
  StepSeconds(2);
  EXPECT_EQ(Arrow().gameObject().localPosition().x, stoppedAt);
  EXPECT_EQ(gm().bonusMultiplier, multiplier);
}

TEST_F(PayoutTest, AMultiplierThatIsNotEarnedBringsTheButtonsAndTheSwingBackAndPaysNothing) {
  struct Case {
    const char* what;
    void (*set)(AdSettings&);
  };
  const Case cases[] = {
      {"skipped", [](AdSettings& s) { s.closeAfter = 1; }},
      {"failed to load", [](AdSettings& s) { s.fill = 0; }},
      {"none ready", [](AdSettings& s) { s.rewardedAvailable = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ads.settings() = AdSettings{};
    c.set(ads.settings());
    keys::Coin.Set(prefs(), 50);
    WinWith(37);
    Tap(Button(content::kNextRewardedButton));
    const float stoppedAt = Arrow().time();
    // How far the arrow has swung since it stopped, round its loop.
    auto swung = [&] {
      return std::fmod(Arrow().time() - stoppedAt + content::kArrowSwingSeconds, content::kArrowSwingSeconds);
    };
    if (ads.showing()) {
      StepSeconds(0.5f);
      EXPECT_EQ(Arrow().time(), stoppedAt) << "held while the advertisement runs";
    }
    StepSeconds(1.5f);  // the outcome is in
    EXPECT_TRUE(Press(content::kNextButton).interactable);
    EXPECT_TRUE(Press(content::kNextRewardedButton).interactable);
    EXPECT_EQ(Arrow().speed, 1);
    EXPECT_GT(swung(), 0) << "it swings on from where it stopped";
    EXPECT_LT(swung(), 1.6f);
    StepSeconds(3);
    EXPECT_EQ(keys::Coin.Get(prefs()), 50);
    EXPECT_EQ(keys::Level.Get(prefs()), 1) << "still on the win screen";
    EXPECT_EQ(keys::RewWatched.Get(prefs()), 0);
    // The player may still take the plain amount.
    Tap(Button(content::kNextButton));
    StepSeconds(2.3f);
    EXPECT_EQ(keys::Coin.Get(prefs()), 87);
    keys::Level.Set(prefs(), 1);
  }
}

TEST_F(PayoutTest, GainLabelsRiseFadeAndEachAddsItsAmount) {
  Load();
  StartRun();
  gm().OpenMiniGameCanvas();
  const Vec3 at = vehicle().position() + Vec3{0, 1, 3};
  gm().InstNewMoney(at, 1, 20);
  StepSeconds(0.1f);
  gm().InstNewMoney(at, 1, 15);
  EXPECT_EQ(gm().moneyGainedInLevel, 35);
  ASSERT_EQ(gm().moneyTexts.size(), 2u);
  GameObject& first = *gm().moneyTexts[0];
  GameObject& second = *gm().moneyTexts[1];
  ASSERT_NE(&first, &second);
  EXPECT_EQ(first.GetComponent<UiLabel>()->text, "+20$");
  EXPECT_EQ(second.GetComponent<UiLabel>()->text, "+15$");
  EXPECT_TRUE(first.IsChildOf(*gm().inGameCanvas));
  const Vec2 start = first.GetComponent<UiRect>()->ScreenPosition();
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(first.localScale().x, 0.8f);
  EXPECT_GT(first.GetComponent<UiRect>()->ScreenPosition().y, start.y) << "it rises";
  EXPECT_EQ(first.GetComponent<UiLabel>()->color, (Color{0, 1, 0, 1}));
  StepSeconds(0.9f);
  for (GameObject* label : {&first, &second}) {
    EXPECT_FLOAT_EQ(label->localScale().x, 0) << label->GetComponent<UiLabel>()->text;
    EXPECT_FLOAT_EQ(label->GetComponent<UiLabel>()->color.a, 0);
  }
}

TEST_F(PayoutTest, MoneyOnTheCourseRisesAsALabelAndCountsInTheTallyNotTheBalance) {
  keys::Coin.Set(prefs(), 70);
  course = [](World& w) { w.Spawn(content::MoneyTemplate(), {0, 0.5f, 6}); };
  Load();
  EXPECT_FALSE(gm().levelMoneyText->gameObject().activeSelf()) << "no tally before the first coin";
  StartRun();
  StepSeconds(1.5f);  // the vehicle drives through the money
  ASSERT_EQ(gm().moneyGainedInLevel, 20);
  ASSERT_EQ(gm().moneyTexts.size(), 1u);
  GameObject& label = *gm().moneyTexts[0];
  EXPECT_EQ(label.GetComponent<UiLabel>()->text, "+20$");
  EXPECT_TRUE(label.IsChildOf(*gm().hudCanvas)) << "on the course the heads-up screen shows it";
  EXPECT_GT(label.localScale().x, 0.5f);
  EXPECT_TRUE(gm().levelMoneyText->gameObject().activeInHierarchy());
  EXPECT_EQ(gm().levelMoneyText->text, "+20$");
  EXPECT_EQ(gm().coinText->text, "70") << "the balance waits for the payout";
  EXPECT_EQ(keys::Coin.Get(prefs()), 70);
}

TEST_F(PayoutTest, AGainLabelThatStillShowsIsNeverTakenAgain) {
  Load();
  StartRun();
  gm().OpenMiniGameCanvas();
  const Vec3 at = vehicle().position() + Vec3{0, 1, 3};
  // More labels alive at once than the pool holds, as in a quick polishing run.
  constexpr int kLabels = content::kGainTextPool + 6;
  for (int i = 0; i < kLabels; ++i) {
    gm().InstNewMoney(at, 1, 1 + i);
    Step(3);
  }
  ASSERT_EQ(gm().moneyTexts.size(), static_cast<std::size_t>(kLabels));
  std::set<GameObject*> distinct;
  for (const Ref<GameObject>& t : gm().moneyTexts) distinct.insert(t.get());
  EXPECT_EQ(distinct.size(), gm().moneyTexts.size());
  // The last label lives its whole time: nothing of an earlier use fades it early.
  GameObject& last = *gm().moneyTexts.back();
  StepSeconds(0.9f);
  EXPECT_FLOAT_EQ(last.localScale().x, 0.8f);
  EXPECT_EQ(last.GetComponent<UiLabel>()->text, "+" + std::to_string(kLabels) + "$");
  EXPECT_FLOAT_EQ(last.GetComponent<UiLabel>()->color.a, 1);
}

TEST_F(PayoutTest, TheInGameRewardBarDrainsOverTheRewardsTime) {
  SetRemote(R"({"InGameVarilTime": 2})");
  Load();
  UiImage& fill = *gm().fillImageInGameReward;
  GameObject& panel = gm().inGameRewardCanvaser->gameObject();
  EXPECT_FALSE(panel.activeInHierarchy());
  gm().SetInGameRwCanvaser();
  EXPECT_TRUE(panel.activeInHierarchy());
  EXPECT_FLOAT_EQ(fill.fillAmount, 1);
  StepSeconds(1);
  EXPECT_GT(fill.fillAmount, 0);
  EXPECT_LT(fill.fillAmount, 1);
  EXPECT_TRUE(panel.activeSelf());
  gm().SetInGameRwCanvaser();  // a second reward starts the bar full again
  EXPECT_FLOAT_EQ(fill.fillAmount, 1);
  StepSeconds(1.5f);
  EXPECT_TRUE(panel.activeSelf()) << "the first reward's end does not close the second's bar";
  StepSeconds(0.6f);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FLOAT_EQ(fill.fillAmount, 0);
}

// The claimed multiplier is reported with the reward: "Claim" is the X of the zone it stopped on.
TEST_F(PayoutTest, AClaimReportsTheMultiplierItWasTakenAt) {
  for (const int multiplier : {3, 5}) {
    SCOPED_TRACE(multiplier);
    SetRemote(R"({"FreeReward": 1})");
    WinWith(20);
    StopArrowOn(multiplier);
    Tap(Button(content::kNextRewardedButton));
    std::vector<Params> claims;
    for (const AnalyticsEvent& e : world.services().analyticsEvents->events()) {
      if (e.name == "Rw_Completed") claims.push_back(e.params);
    }
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0], Params().Add("Claim", "X" + std::to_string(multiplier)));
    world.services().analyticsEvents->Clear();
  }
}

}  // namespace
}  // namespace facet::test

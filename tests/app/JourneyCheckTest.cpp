// The journey check on small levels: a journey that keeps its promises passes with what each
// level credited and the balance on its line, and each planted fault is named by its invariant.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "app/Sim.h"
#include "combat/ObjectPooler.h"
#include "level/Keys.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

// The autoplayer, with a fault planted into the game at one moment of the run.
class PlantingFinger : public app::Finger {
 public:
  PlantingFinger(const app::AutoPlayerOptions& options, std::function<bool(World&)> plant)
      : player_(options), plant_(std::move(plant)) {}
  // The plant runs ahead of the player's own turn, so from the frame it lands the player already
  // acts on the faulty game. It is asked again on each frame until it returns true, and not after
  // that. A plant can therefore return false while it waits for the right moment.
  void BeforeFrame(World& world) override {
    if (!planted_) planted_ = plant_(world);
    player_.BeforeFrame(world);
  }
  // Passed on so the player starts each level afresh. The plant's state is left alone, so a fault
  // goes in once per run and not once per level.
  void NewLevel() override { player_.NewLevel(); }

 private:
  app::AutoPlayer player_;
  std::function<bool(World&)> plant_;
  bool planted_ = false;
};

class JourneyCheckTest : public RunFixture {
 protected:
  void SetUp() override {
    // Three short levels stand behind the runs below. The four-level journey is longer than this
    // list, so it also goes past its end.
    levels = {StraightLevel(40), StraightLevel(40), StraightLevel(40)};
    app::ApplyAdMode(*world.services().ads, app::AdMode::Finished);  // they close by themselves
    Load();
  }
  int Play(const app::SimOptions& options, app::Finger& finger) {
    // Both streams are emptied first, so a test that plays several times reads just the latest
    // run's lines and messages.
    out.str({});
    err.str({});
    return app::PlayLevels(world, options, finger, out, err);
  }
  std::ostringstream out, err;
};

TEST_F(JourneyCheckTest, AJourneyThatKeepsItsPromisesPassesWithCreditsAndBalances) {
  // With failEvery at 2, levels 2 and 4 of the four are given up, which are indexes 1 and 3 in the
  // loop below.
  const app::SimOptions options{
      .levels = 4, .autoplay = true, .offers = app::OfferPolicy::Take, .failEvery = 2, .check = true};
  app::AutoPlayer player(app::AutoPlayerOptions{.offers = options.offers, .failEvery = options.failEvery});
  ASSERT_EQ(Play(options, player), 0) << err.str();
  std::istringstream lines(out.str());
  std::vector<nlohmann::json> seen;
  for (std::string line; std::getline(lines, line);) seen.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(seen.size(), 4u);
  // The running balance starts at 0, so the first line has to equal its own coins. A run that
  // began with coins in the store would fail here.
  int balance = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const nlohmann::json& line = seen[i];
    EXPECT_EQ(line["result"], i % 2 == 1 ? "failed" : "won") << line;  // every second level is given up
    if (line["result"] == "failed") {
      EXPECT_EQ(line["coins"], 0) << line;
    }
    // Each balance must be the previous line's balance plus this line's coins. After a failed
    // level, whose coins are 0, it has to repeat the previous figure.
    EXPECT_EQ(line["balance"], balance + line["coins"].get<int>()) << line;
    balance = line["balance"];
  }
  // Index 1 is the first level given up. The level number still rises by one after it, so the same
  // level is not offered again.
  EXPECT_EQ(seen[2]["level"].get<int>(), seen[1]["level"].get<int>() + 1) << "a failed level leads on";
}

TEST_F(JourneyCheckTest, APlantedFaultIsNamedByItsInvariant) {
  struct Case {
    const char* invariant;
    std::function<bool(World&)> plant;  // true once planted
  };
  // Most plants wait for this, since GameManager::instance may be null and the level may not have
  // started when BeforeFrame is first called.
  auto running = [](World&) { return GameManager::instance && GameManager::instance->started; };
  const Case cases[] = {
      {"coin-balance",
       [&](World& w) {
         if (!running(w)) return false;
         // Five coins go into the store behind the game's back, so the balance no longer equals
         // the previous one plus the credit.
         keys::Coin.Set(*w.services().prefs, keys::Coin.Get(*w.services().prefs) + 5);
         return true;
       }},
      {"level-advance",
       [&](World& w) {
         if (!running(w)) return false;
         keys::Level.Set(*w.services().prefs, keys::Level.Get(*w.services().prefs) + 1);
         return true;
       }},
      {"gain-labels",
       [&](World& w) {
         // The count outlives a single call because the plant is called once per frame. The first
         // call with no label on show makes one and sets the count to 0. The next 19 calls return
         // false and the 20th tampers with the label. If the label goes away in the meantime, the
         // wait starts over with a new one.
         static int step = 0;
         if (!running(w)) return false;
         GameManager& gm = *GameManager::instance;
         if (gm.moneyTexts.empty()) {
           gm.InstNewMoney(gm.gameObject().position(), 1, 7);
           step = 0;
           return false;
         }
         if (++step < 20) return false;
         // The showing label handed out again, as a ring that does not look would.
         GameObject& label = *gm.moneyTexts.front();
         label.GetComponent<UiLabel>()->text = "+9$";
         label.SetLocalScale(Vec3::Zero());
         return true;
       }},
      {"drum-models",
       [&](World& w) {
         if (!running(w)) return false;
         PlayerController::instance->diamondsInside[0]->SetActive(false);  // counted, not shown
         return true;
       }},
      {"grant-looks",
       [&](World& w) {
         GameManager* gm = GameManager::instance;
         // This plant waits for the win, so the hand is changed after the level was played and
         // before the journey moves on.
         if (!gm || !gm->won()) return false;
         // A hand granted that the vehicle has no model for.
         keys::CurrentHandNumber.Set(*w.services().prefs,
                                     static_cast<int>(PlayerController::instance->handsInside.size()));
         return true;
       }},
      {"way-forward",
       [&](World&) {
         GameManager* gm = GameManager::instance;
         if (!gm || !gm->won()) return false;
         // Three things go together here: the plain button stops being interactable, the rewarded
         // one is hidden, and the plain one's handler is dropped. With them gone the won screen
         // offers neither button as a way on.
         gm->nextButton->interactable = false;
         gm->nextButtonRewarded->gameObject().SetActive(false);
         gm->nextButton->onClick = nullptr;
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invariant);
    // Loaded again for each case, so a run does not carry on in the scene that the previous fault
    // was planted in.
    Load();
    PlantingFinger finger(app::AutoPlayerOptions{}, c.plant);
    // The exit code alone would not tell one breach from another, so the message is searched for
    // the invariant's name as well.
    EXPECT_EQ(Play({.levels = 2, .autoplay = true, .check = true}, finger), 1);
    EXPECT_NE(err.str().find(std::string("journey check: ") + c.invariant + " breached on level"),
              std::string::npos)
        << err.str();
  }
}

}  // namespace
}  // namespace facet::test

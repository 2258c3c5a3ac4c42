/*
 * Reads the saved values and the live game objects after a frame, compares them with what earlier
 * frames left behind, and keeps the first mismatch as text. BeginLevel resets the per-level state,
 * AfterFrame then runs the checks, and EndLevel judges the level's result from what those frames
 * gathered. Coin totals and the last looks carry over from level to level. CheckCoins also
 * collects the payout figures that EndLevel needs, so the last frame of a level has to pass
 * through AfterFrame before EndLevel is called. Once a breach is stored, the later checks stand
 * down.
 */
#include "app/JourneyCheck.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/LevelWatch.h"
#include "combat/ObjectPooler.h"
#include "content/OfferScreens.h"
#include "content/Screens.h"
#include "flow/GameManager.h"
#include "level/Keys.h"
#include "meta/UpgradeManager.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiLabel.h"
#include "platform/ui/UiRect.h"
#include "runner/PlayerController.h"
#include "runner/PlayerMovement.h"
#include "runner/RollerParent.h"

namespace facet::app {
namespace {

constexpr std::uint64_t kSettleFrames = 30;     // the stack's pops and shrinks are over by then
constexpr std::uint64_t kNoWayFrames = 60 * 3;  // an end screen may hide its buttons this long
// A diamond counts as shown from half its full scale upwards, measured on x.
constexpr float kShownScale = PlayerController::kDiamondScale / 2;

// What the renderers under `root` draw, as text: one entry per kind of mesh drawn, sorted, so two
// looks compare equal when they draw the same meshes in the same colours.
void CollectLook(const GameObject& o, std::string_view skip, std::vector<std::string>& out) {
  // An inactive or skipped object drops its whole subtree, not just its own mesh.
  if (!o.activeInHierarchy() || (!skip.empty() && o.name() == skip)) return;
  if (const auto* r = o.GetComponent<MeshRenderer>(); r && r->enabled()) {
    // Colours are rounded to whole steps of 255, so tiny float differences do not make a new look:
    // a colour of 1, 0.5, 0 ends the entry with 255,128,0. Alpha takes no part.
    std::ostringstream s;
    const Color c = r->material.color;
    s << r->mesh << '/' << r->material.texture << '/' << std::lround(c.r * 255) << ','
      << std::lround(c.g * 255) << ',' << std::lround(c.b * 255);
    out.push_back(s.str());
  }
  for (const GameObject* c : o.children()) CollectLook(*c, skip, out);
}

// Gives an empty string both for a null root and for one that draws nothing; the callers use that
// to tell whether a model shows at all.
std::string LookOf(const GameObject* root, std::string_view skip = {}) {
  if (!root) return {};
  std::vector<std::string> parts;
  CollectLook(*root, skip, parts);
  std::sort(parts.begin(), parts.end());
  // unique drops adjacent repeats, so it depends on the sort above. A roller with five equal
  // diamonds and one with six get the same look.
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());  // how many is not a look
  std::string look;
  for (const std::string& p : parts) look += p + ";";
  return look;
}

// A stack diamond that a player sees: shown at its size, wearing a model that draws, or sitting on
// a roller that wears the model of the owned diamond type in place of its diamonds.
bool ShowsModel(const GameObject& diamond) {
  if (!diamond.activeInHierarchy() || diamond.localScale().x < kShownScale) return false;
  if (!LookOf(&diamond).empty()) return true;
  const auto* roller = diamond.GetComponentInParent<RollerParent>();
  if (!roller) return false;
  // Starts at 1, so a model in entry 0 does not make the diamond count as shown.
  for (std::size_t i = 1; i < roller->rollersInside.size(); ++i) {
    if (const GameObject* model = roller->rollersInside[i].get(); model && !LookOf(model).empty())
      return true;
  }
  return false;
}

// Searches depth first, the root included, and returns the first match; inactive objects are found
// too.
const GameObject* FindNamed(const GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (const GameObject* c : root->children()) {
    if (const GameObject* found = FindNamed(c, name)) return found;
  }
  return nullptr;
}

bool AdShowing(World& world) { return world.services().ads && world.services().ads->showing(); }

// The small tolerance lets a grow animation that ends a rounding error short of 1 count as
// finished.
bool Grown(const GameObject* o) { return o && o->activeInHierarchy() && o->localScale().x >= 0.999f; }

// The button a press at the middle of `button` reaches, if it is `button` itself.
bool Reachable(World& world, const GameObject* button) {
  if (!button || !button->activeInHierarchy()) return false;
  const auto* press = button->GetComponent<UiButton>();
  const auto* rect = button->GetComponent<UiRect>();
  if (!press || !rect || !press->IsInteractable()) return false;
  // Climbs from the object that was hit: a label or picture inside the button leads up to it and
  // counts, while another button met first would take the press instead.
  for (const GameObject* hit = Canvas::HitTest(world, rect->ScreenRect().center()); hit;
       hit = hit->parent()) {
    if (hit == button) return true;
    if (hit->GetComponent<UiButton>()) return false;
  }
  return false;
}

}  // namespace

JourneyCheck::JourneyCheck(std::set<std::string, std::less<>> without) : without_(std::move(without)) {}

// False for all names once a breach is stored, so a second failure in the same call is not even
// evaluated where On is asked first.
bool JourneyCheck::On(std::string_view invariant) const { return !breach_ && !without_.contains(invariant); }

// The message uses level_ and frame_, so the public entry points set frame_ before they check
// anything.
void JourneyCheck::Breach(std::string_view invariant, const std::string& what) {
  if (breach_) return;
  std::ostringstream s;
  s << "journey check: " << invariant << " breached on level " << level_ << " at frame " << frame_ << ": "
    << what;
  breach_ = s.str();
}

// labels_ is keyed by object address and must be emptied here, or a label of the new scene could
// be compared with an old one at the same address. The coin totals and lastLooks_ are kept because
// they span levels.
void JourneyCheck::BeginLevel(World& world) {
  level_ = keys::Level.Get(*world.services().prefs);
  lastCount_ = -1;
  labels_.clear();
  noWaySince_ = 0;
  looksPending_ = true;
}

void JourneyCheck::AfterFrame(World& world) {
  frame_ = world.time().frame;
  if (breach_) return;
  // Looks are compared once per level, on the first AfterFrame that follows BeginLevel.
  if (looksPending_) {
    looksPending_ = false;
    CheckLooks(world);
  }
  // Goes first because it points flow_ at the current GameManager, which CheckLevelNumber reads.
  // It is called even with coin-balance left out, since payout-once relies on the credits it
  // counts.
  CheckCoins(world);
  CheckLevelNumber(world);
  CheckDrum(world);
  CheckGainLabels(world);
  CheckWayForward(world);
}

void JourneyCheck::EndLevel(World& world, const LevelResult& r) {
  frame_ = world.time().frame;
  if (On("payout-once")) {
    // With 40 earned at X3, a won level may have credited 40 or 120; 80 is a breach, and so is a
    // second credit of a correct amount.
    if (r.result == "won" && payoutCredits_ != 1) {
      Breach("payout-once", "the won level credited its payout " + std::to_string(payoutCredits_) + " times");
    } else if (r.result == "won" && r.coins != gained_ && r.coins != gained_ * multiplier_) {
      Breach("payout-once", "the won level credited " + std::to_string(r.coins) + " for " +
                                std::to_string(gained_) + " earned at X" + std::to_string(multiplier_));
    } else if (r.result != "won" && (payoutCredits_ != 0 || r.coins != 0)) {
      Breach("payout-once", "the failed level credited " + std::to_string(r.coins));
    }
  }
  if (On("level-advance")) {
    const int now = keys::Level.Get(*world.services().prefs);
    const int expected = level_ + 1;  // won or failed, every level is left to the next
    if (now != expected) {
      Breach("level-advance", "the " + r.result + " level left \"Level\" at " + std::to_string(now) +
                                  ", not " + std::to_string(expected));
    }
  }
  // Checks the whole session where CheckCoins checks one frame: a start of 100 with 120 paid out
  // and 50 spent must leave 170. Without a first reading there is no start to count from.
  if (On("coin-balance") && coinsKnown_) {
    const long long coin = keys::Coin.Get(*world.services().prefs);
    if (coin != startCoin_ + coinPaid_ - coinSpent_) {
      Breach("coin-balance", "\"Coin\" is " + std::to_string(coin) + ", the start " +
                                 std::to_string(startCoin_) + " plus payouts " + std::to_string(coinPaid_) +
                                 " minus purchases " + std::to_string(coinSpent_) + " make " +
                                 std::to_string(startCoin_ + coinPaid_ - coinSpent_));
    }
  }
  // Cleared after the judgement above, so the next level counts its credits from zero.
  payoutCredits_ = 0;
}

void JourneyCheck::Stuck(World& world, std::string_view screen) {
  frame_ = world.time().frame;
  if (On("way-forward")) Breach("way-forward", "the " + std::string(screen) + " never led on");
}

void JourneyCheck::CheckCoins(World& world) {
  const PrefsStore& prefs = *world.services().prefs;
  const long long coin = keys::Coin.Get(prefs);
  GameManager* gm = GameManager::instance;
  // A different GameManager is measured from zero, so whatever it has already paid by its first
  // checked frame counts as new credit.
  if (gm != flow_.get()) {
    flow_ = Ref<GameManager>(gm);
    flowPaid_ = 0;
    flowCredits_ = 0;
  }
  int credit = 0;
  if (gm) {
    // The manager reports running totals; the difference from the last frame is what was paid
    // since. A total going from 0 to 120 gives 120 once, then 0.
    credit = gm->paidOut() - flowPaid_;
    // The course money and multiplier are copied in the frame that credits, because EndLevel needs
    // them after the level's scene was left.
    if (gm->payoutCredits() != flowCredits_) {
      payoutCredits_ += gm->payoutCredits() - flowCredits_;
      gained_ = gm->moneyGainedInLevel;
      multiplier_ = gm->bonusMultiplier;
    }
    flowPaid_ = gm->paidOut();
    flowCredits_ = gm->payoutCredits();
  }
  // What the upgrades cost that were raised this frame, from their prices before it.
  std::vector<int> bought;
  // upgrades_ still holds last frame's levels and prices here, so this must run before the refill
  // at the end. The price has to be the old one, as it may change with the level. On the first
  // frame the list is empty and nothing counts as bought.
  if (const UpgradeManager* shop = UpgradeManager::instance) {
    for (std::size_t i = 0; i < upgrades_.size() && i < shop->upgrades.size(); ++i) {
      if (shop->LevelOf(static_cast<int>(i)) > upgrades_[i].first) bought.push_back(upgrades_[i].second);
    }
  }
  // The first reading is the baseline and is not judged.
  if (!coinsKnown_) {
    coinsKnown_ = true;
    startCoin_ = coin;
  } else if (On("coin-balance")) {
    // The change that payouts do not explain. Going from 200 to 270 with 120 credited leaves -50,
    // to be covered by purchases; a positive rest is never explained.
    const long long rest = coin - expectedCoin_ - credit;
    bool explained = rest == 0;  // an upgrade paid with an advertisement costs no coins
    // A fall is explained by the prices of some of the upgrades raised this frame.
    for (std::size_t mask = 1; !explained && rest < 0 && mask < (1u << bought.size()); ++mask) {
      // Each mask picks one subset of the prices, bit i standing for bought[i]. With prices 80 and
      // 50 and a rest of -50, mask 1 sums to 80 and fails, mask 2 sums to 50 and matches; the
      // upgrade at 80 is then taken as free.
      long long sum = 0;
      for (std::size_t i = 0; i < bought.size(); ++i) sum += (mask >> i & 1) ? bought[i] : 0;
      explained = rest == -sum;
    }
    if (!explained) {
      Breach("coin-balance", "\"Coin\" went from " + std::to_string(expectedCoin_) + " to " +
                                 std::to_string(coin) + " with " + std::to_string(credit) + " paid out and " +
                                 std::to_string(bought.size()) + " upgrades bought");
    } else if (rest < 0) {
      // Adds what was really taken, not the prices of all raised upgrades, so free ones do not
      // upset the session total.
      coinSpent_ += -rest;
    }
  }
  coinPaid_ += credit;
  expectedCoin_ = coin;
  // Snapshot for the next frame's comparison. An upgrade without a price is stored as 0, and with
  // no shop the list stays empty.
  upgrades_.clear();
  if (const UpgradeManager* shop = UpgradeManager::instance) {
    for (std::size_t i = 0; i < shop->upgrades.size(); ++i) {
      const auto n = static_cast<int>(i);
      upgrades_.emplace_back(shop->LevelOf(n), shop->PriceOf(n).value_or(0));
    }
  }
}

void JourneyCheck::CheckLevelNumber(World& world) {
  if (!On("level-advance")) return;
  const int now = keys::Level.Get(*world.services().prefs);
  if (now == level_) return;
  const GameManager* gm = GameManager::instance;
  const bool wonHere = gm && flow_.get() == gm && gm->won();
  // From level 7, a move to 8 is accepted after a win, or when no level is started; 9 or 6 is a
  // breach at any time.
  if (now != level_ + 1) {
    Breach("level-advance", "\"Level\" went from " + std::to_string(level_) + " to " + std::to_string(now));
  } else if (!wonHere && gm && gm->started) {
    Breach("level-advance", "\"Level\" rose while the level was still being played");
  }
}

void JourneyCheck::CheckDrum(World& world) {
  (void)world;
  if (!On("drum-models")) return;
  const PlayerController* stack = PlayerController::instance;
  const PlayerMovement* runner = PlayerMovement::instance;
  const GameObject* main = stack ? stack->mainObject.get() : nullptr;
  if (!stack || (runner && runner->onMiniGame) || (main && !main->activeInHierarchy())) {
    lastCount_ = -1;  // the drum is put away: start over when it is back
    return;
  }
  const int count = stack->currentDiamondAmountInside;
  // A changed count restarts the settling time: a change at frame 500 is first judged at frame
  // 530.
  if (count != lastCount_) {
    lastCount_ = count;
    countSince_ = frame_;
  }
  if (frame_ < countSince_ + kSettleFrames) return;
  int shown = 0;
  // An empty handle counts as not shown. Too many visible models breach the rule just as too few
  // do.
  for (const Ref<GameObject>& d : stack->diamondsInside) shown += d && ShowsModel(*d) ? 1 : 0;
  if (shown != count) {
    Breach("drum-models", "the stack counts " + std::to_string(count) + " diamonds and the drum shows " +
                              std::to_string(shown));
  }
}

void JourneyCheck::CheckLooks(World& world) {
  if (!On("grant-looks")) return;
  const PrefsStore& prefs = *world.services().prefs;
  const PlayerController* stack = PlayerController::instance;
  // Leaves lastLooks_ as it was, so the next level with a stack is compared with the last one that
  // had one.
  if (!stack) return;
  Looks now;
  now.diamondNum = keys::CurrentDiamondNum.Get(prefs);
  now.rollerNum = keys::CurrentRollerNum.Get(prefs);
  now.handNum = keys::CurrentHandNumber.Get(prefs);
  // The first roller as a whole wears the diamond type (its diamonds, or a model in their place);
  // its body wears the roller.
  if (!stack->rollersInside.empty()) {
    // With no rollers both texts stay empty, which a diamond or roller grant then reports as
    // showing nothing.
    const GameObject* first = stack->rollersInside[0].get();
    now.diamond = LookOf(first);
    now.roller = LookOf(FindNamed(first, content::kRollerModels));
  }
  for (const Ref<GameObject>& hand : stack->handsInside) now.hand += LookOf(hand.get());
  // A hand that vanishes is no new look: the worn variant must draw something.
  const bool handShows = !now.hand.empty();
  // The bar makes the hand text non-empty even if nothing is drawn, which is why handShows is
  // taken before this line.
  now.hand += "|" + LookOf(stack->leftHand.get());
  if (lastLooks_) {
    const Looks& before = *lastLooks_;
    struct Part {
      const char* name;
      int was, is;
      const std::string &lookWas, &lookIs;
    };
    // The entries hold references into now and lastLooks_, so lastLooks_ may be replaced only
    // after the loop.
    const Part parts[] = {{"diamond", before.diamondNum, now.diamondNum, before.diamond, now.diamond},
                          {"roller", before.rollerNum, now.rollerNum, before.roller, now.roller},
                          {"hand", before.handNum, now.handNum, before.hand, now.hand}};
    for (const Part& p : parts) {
      const bool nothing = p.lookIs.empty() || (p.lookIs == now.hand && !handShows);
      // Only a raised number counts as a grant. A roller number going from 2 to 3 with an
      // unchanged look is a breach; the same or a lower number passes whatever the look.
      if (p.is > p.was && (p.lookIs == p.lookWas || nothing)) {
        Breach("grant-looks", std::string("the ") + p.name + " went from " + std::to_string(p.was) + " to " +
                                  std::to_string(p.is) + " and the vehicle's " + p.name +
                                  (nothing ? " shows nothing" : " looks the same"));
      }
    }
  }
  lastLooks_ = now;
}

void JourneyCheck::CheckGainLabels(World& world) {
  (void)world;
  if (!On("gain-labels")) return;
  const ObjectPooler* pooler = ObjectPooler::instance;
  if (!pooler) return;
  auto pool = pooler->poolDictionary.find(GameManager::kGainTextPoolName);
  if (pool == pooler->poolDictionary.end()) return;
  for (const Ref<GameObject>& handle : pool->second) {
    const GameObject* o = handle.get();
    const UiLabel* label = o ? o->GetComponent<UiLabel>() : nullptr;
    if (!label) continue;
    Label now;
    now.scale = o->localScale().x;
    now.alpha = label->color.a;
    now.text = label->text;
    // Below a twentieth of scale or alpha the label counts as gone, and may be taken again freely.
    now.showing = o->activeInHierarchy() && now.scale > 0.05f && now.alpha > 0.05f;
    // A label seen for the first time gets a fresh entry that is not showing, so its first frame
    // cannot breach.
    Label& was = labels_[o];
    // A label taken again starts afresh: new text, full colour, scale from nothing.
    if (was.showing && now.showing != false &&
        (now.text != was.text || now.alpha > was.alpha + 0.01f || now.scale < was.scale - 0.3f)) {
      // The margins let a normal fade pass: alpha from 0.6 to 0.605 is fine, a jump back to 1 is
      // not. A scale falling from 1 to 0.8 in a frame passes, to 0.6 does not.
      Breach("gain-labels", "the gain label \"" + was.text + "\" was taken again as \"" + now.text +
                                "\" while it still showed");
    } else if (was.showing && !now.showing && o->activeInHierarchy() && now.scale < was.scale - 0.3f) {
      // Here the label is still active but dropped from, say, 1 to 0 within one frame. Being
      // deactivated does not count as cut short.
      Breach("gain-labels", "the gain label \"" + was.text + "\" was cut short while it still showed");
    }
    // was refers into labels_, so this stores the state for the next frame.
    was = now;
  }
}

void JourneyCheck::CheckWayForward(World& world) {
  if (!On("way-forward")) return;
  const GameManager* gm = GameManager::instance;
  // The wait is measured without interruption: play, leaving, an advertisement or a missing result
  // sets it back to zero.
  if (!gm || gm->started || gm->leaving() || AdShowing(world) || !(gm->won() || gm->failed())) {
    noWaySince_ = 0;
    return;
  }
  const GameObject* screen = gm->won() ? gm->winCanvas.get() : gm->failCanvas.get();
  // While the screen is still growing, its buttons are not yet expected to work.
  if (!Grown(screen)) {
    noWaySince_ = 0;
    return;
  }
  std::vector<const GameObject*> ways;
  for (const char* name : {content::kNextButton, content::kNextRewardedButton, content::kFailNextButton}) {
    if (const GameObject* b = screen->FindChild(name)) ways.push_back(b);
  }
  // The offer's buttons count as ways on beside the screen's own; Reachable then decides which of
  // them a press really gets to.
  if (const GameObject* offer = gm->newHandPopUp.get(); Grown(offer)) {
    for (const char* name : {content::kOfferLoseButton, content::kOfferGetButton}) {
      if (const GameObject* b = offer->FindChild(name)) ways.push_back(b);
    }
  }
  // With no buttons found at all this is false, so an empty screen runs into the same time limit.
  const bool way =
      std::any_of(ways.begin(), ways.end(), [&](const GameObject* b) { return Reachable(world, b); });
  if (way) {
    // Zero means no wait is running. If the way is first missing at frame 1000, the breach comes
    // at frame 1181, and one reachable button before then clears the wait.
    noWaySince_ = 0;
  } else if (noWaySince_ == 0) {
    noWaySince_ = frame_;
  } else if (frame_ > noWaySince_ + kNoWayFrames) {
    Breach("way-forward",
           std::string("the ") + (gm->won() ? "win" : "fail") + " screen shows no button that leads on");
  }
}

}  // namespace facet::app

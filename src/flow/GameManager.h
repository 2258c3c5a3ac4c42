// The game flow of one level: the start screen, the run, the win and fail screens, the advance
// to the next level, the mini-game bars, the level-end interstitial and the store review.
//
// One per level scene, registered as GameManager::instance when it is created. `started` is the
// switch the runner, the stack, the diamonds and the gun read every frame: on from the first tap
// until the level is won or failed. Winning and failing both clear it, so each acts once.
//
// Interstitial rule: with "InterBefore" 1 it comes at the win, with 0 when the player advances
// (unless a rewarded advertisement completed in this level), never on levels up to
// "InterFirstLevel", never for any other "InterBefore".
//
// Payout: coins earned in a level only count up in moneyGainedInLevel; "Coin" changes at the
// level's end. On the win screen an arrow swings over X1, X3 and X5; the plain button pays the
// amount, the multiplier button stops the arrow and asks for rewarded advertisement 3, which pays
// the amount times the multiplier under the arrow. Either way a burst of coins flies from the
// pressed button to the counter, "Coin" is credited once, when the first coin lands, and the
// next level loads 0.1 s per coin plus 0.3 s after the burst starts.
//
// Leaving the end screens: a won level is left with its payout, whichever way out the player
// takes (continue, the multiplier, the hand offer's "No thanks" or its reward), and it is paid
// once; a failed level is left to the next level too, from the fail screen's button or from "No
// thanks" (or the reward) of the hand offer over it, and never pays. The first way out taken is the only one:
// a second press, in the same frame or during the payout, does nothing more. The next level never loads while
// a rewarded advertisement of this one is still open, so its outcome reaches the level that asked.
#pragma once

#include <string>
#include <vector>

#include "flow/CanReward.h"
#include "level/TextResource.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/World.h"

namespace facet {

class AnimationPlayer;
class UiButton;
class UiImage;
class UiLabel;

class GameManager : public Component, public CanReward {
 public:
  static GameManager* instance;
  // The pool the win screen's gain labels come from.
  static constexpr const char* kGainTextPoolName = "GainText";
  // Lanes of the prints: kLaneCount entries from kFirstLane in steps of kLaneStep.
  static constexpr int kLaneCount = 18;
  static constexpr float kFirstLane = -2.580001f;
  static constexpr float kLaneStep = 0.3f;

  // Screens.
  Ref<GameObject> startCanvas, inGameCanvas, winCanvas, failCanvas;
  // Labels.
  Ref<UiLabel> coinText;  // the coin counter
  // The coins this level has earned so far, under the counter (hidden while there are none); the
  // counter itself is the saved balance, which changes only at the payout.
  Ref<UiLabel> levelMoneyText;
  Ref<GameObject> hudCanvas;     // where gain labels rise when the mini-game screen is not up
  Ref<GameObject> giveUpButton;  // the heads-up "Quit": shown while the run is on
  Ref<UiLabel> levelText;        // "Level N"
  Ref<UiLabel> percentageText;
  Ref<UiImage> percentageImage;
  // Win screen.
  Ref<UiButton> nextButton;          // continue
  Ref<UiButton> nextButtonRewarded;  // continue with the multiplier advertisement
  Ref<GameObject> canvasPopUp;       // the hand offer panel of the win screen
  Ref<GameObject> newHandPopUp;      // the new-hand offer screen
  Ref<GameObject> handPercentageObject;
  // Payout.
  Ref<AnimationPlayer> rewardedArrowAnimator;  // the swinging arrow; speed 0 stops it
  Ref<UiLabel> normalMoneyText;                // the plain amount
  Ref<UiLabel> multipliedMoneyText;            // the amount times the arrow's multiplier
  Template moneyPrefab;                        // one flying coin of the payout burst
  // The in-game barrel reward bar and its panel.
  Ref<UiImage> fillImageInGameReward;
  Ref<UiImage> inGameRewardCanvaser;
  // Double shoot.
  Ref<GameObject> doubleShootDoor, doubleShootPopUp, doubleShootSideUI;
  // Mini-game progress, one entry per diamond kind.
  std::vector<float> percentages{0, 0, 0};
  std::vector<Ref<UiImage>> percentagesImages;
  std::vector<int> currentGivenAmounts{0, 0, 0};
  std::vector<Ref<UiLabel>> amountGivenText;

  // Run state.
  bool started = false;
  // A level scene is loaded and its run has started.
  static bool Started() { return instance && instance->started; }
  int moneyGainedInLevel = 0;               // coins earned in this level, paid out on the win screen
  int bonusMultiplier = 0;                  // the win screen arrow's multiplier: 1, 3 or 5
  std::vector<Ref<GameObject>> moneyTexts;  // gain labels shown in this level

  // Scene values read by the runner, the diamonds, the polishing and the feed.
  TextResource defaultDiamondMeltSpeed;
  float collectedDiamondMoveSpeed = 10;
  std::vector<Vec3> collectableGoPositions;
  Template dropObject;  // the print
  float objYPos = 0.02f;
  Vec3 objRot;
  Vec3 objScale = Vec3::One();
  std::vector<float> xList;  // lane x positions of the prints
  Ref<GameObject> adNotReadyPopUp;
  int rollerNumber = 0;  // written by the M key

  // Scene controls.
  void StartGame();
  // Raises "Level" and loads the next level's scene: once per level, later calls do nothing.
  void NextLevel(bool fromUI);
  // The hand was taken: the level is left as by continue.
  void HandRewardedWatched();
  void FailGame();
  // The fail screen's button: on to the next level, with nothing paid.
  void LeaveFailedLevel();
  // "No thanks" on the hand offer: the hand is turned down and the end screen is left as its own
  // button leaves it (the plain payout after a win, the next level, unpaid, after a failure).
  void DeclineHand();
  void OpenDoubleShootPopUp();
  void CloseDoubleShotPopUp();

  // Called by the runner, the stack and the mini-game.
  void WinGame();
  void RefreshCoinText();
  void OpenMiniGameCanvas();
  void CloseMiniGameCanvas();
  void MiniGameExitted();
  void CalculatePercentage(float currentAmount, int totalAmount, int percentageNumber);
  void OpenNewHandPopUp();
  // A gain label for `price` coins rising from the screen point of `instPos`; the coins count
  // toward moneyGainedInLevel. `side` has no effect.
  void InstNewMoney(Vec3 instPos, int side, int price);
  // The in-game barrel reward bar drains over the reward's time.
  void SetInGameRwCanvaser();

  // Win screen payout.
  void SetMultipliedMoney();        // refreshes the plain and the multiplied amount
  void NonRewardedButton();         // pays the plain amount and advances
  void MoneyMultiplierRewarded();   // stops the arrow and asks for the multiplier advertisement
  void GiveMultipliedMoney();       // pays the multiplied amount and advances
  void MultiplierRewardedFailed();  // both continue buttons take presses again
  // The multiplier advertisement was watched: pay the multiplied amount.
  void GiveReward() override;
  // It failed, was skipped or none was ready: the buttons come back and the arrow swings again.
  void RewardedFailed() override;
  // The payout: a burst of coins from `instTransform` to the counter, "Coin" credited once with
  // the amount (times bonusMultiplier when `bonus`), then the next level.
  void MoneyExplosion(Ref<GameObject> instTransform, bool bonus);

  // Whether the review flow was requested and is still in progress; for tests and logs.
  bool reviewInProgress() const { return reviewInProgress_; }
  // The level was won and its win screen has not been left yet: the multiplier may still pay.
  bool OnWinScreen() const;
  bool won() const { return end_ == End::Won; }
  bool failed() const { return end_ == End::Failed; }
  // A way out of the end screen was taken (a payout runs, or the next scene was asked for).
  bool leaving() const { return leaving_; }
  // The payout credited to "Coin" in this level: how many times (0 or 1) and how much.
  int payoutCredits() const { return payoutCredits_; }
  int paidOut() const { return paidOut_; }

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  Sequence ScreenSequence(Ref<GameObject> screen);
  Sequence MoneyExplosionSequence(Ref<GameObject> instTransform);
  Sequence InstNewMoneySequence(Vec3 instPos, int price);
  void LaunchCoin(GameObject& coin, Vec3 to);
  void CreditPayout();
  void SetContinueButtonsPressable(bool pressable);
  Sequence StoreReviewSequence();
  // Starts the payout unless the win screen was left already; false when it was.
  bool StartPayout(bool bonus);
  int LevelNumber() const;
  bool IsHandOfferLevel() const;
  void RefreshLevelMoney();

  bool reviewInProgress_ = false;
  bool reviewInfo_ = false;   // the request returned review information, kept until launched
  bool payoutBonus_ = false;  // the payout running pays the multiplied amount
  bool firstGone_ = false;    // the payout's first coin reached the counter
  enum class End { None, Won, Failed };
  End end_ = End::None;
  bool leaving_ = false;         // a way out of the end screen was taken
  bool advanced_ = false;        // NextLevel acted
  bool multiplierOpen_ = false;  // the multiplier advertisement was asked for and has not answered
  bool handDeclined_ = false;    // "No thanks" on the hand offer: the advance marks it
  int payoutCredits_ = 0;
  int paidOut_ = 0;
  int levelMoneyShown_ = 0;  // the amount levelMoneyText shows
};

}  // namespace facet

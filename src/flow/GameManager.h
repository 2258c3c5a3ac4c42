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
  // Lanes of the prints: kLaneCount entries from kFirstLane in steps of kLaneStep.
  static constexpr int kLaneCount = 18;
  static constexpr float kFirstLane = -2.580001f;
  static constexpr float kLaneStep = 0.3f;

  // Screens.
  Ref<GameObject> startCanvas, inGameCanvas, winCanvas, failCanvas;
  // Labels.
  Ref<UiLabel> coinText;   // the coin counter
  Ref<UiLabel> levelText;  // "Level N"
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
  void NextLevel(bool fromUI);
  void HandRewardedWatched() { NextLevel(false); }
  void FailGame();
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
  int LevelNumber() const;
  bool IsHandOfferLevel() const;

  bool reviewInProgress_ = false;
  bool reviewInfo_ = false;   // the request returned review information, kept until launched
  bool payoutBonus_ = false;  // the payout running pays the multiplied amount
  bool firstGone_ = false;    // the payout's first coin reached the counter
};

}  // namespace facet

// The advertising service. No ad network is reachable from the game, so this one shows house
// advertisements inside the game itself: a full-screen panel with a countdown and a close
// button, and a banner strip along the bottom of the screen.
//
// A rewarded advertisement watched until its countdown ends and then closed is Finished; closed
// before the end it is Skipped; one that does not fill (see AdSettings::fill) is Failed. Every
// shown advertisement gets exactly one outcome, delivered on the main thread during a later
// frame, never from inside the call that showed it. The initialised event comes once, on the
// main thread, initDelay seconds after initLegacy.
//
// The service draws through the world it is bound to (World binds it when built) and runs on that
// world's frames (Services::Pump); its panel lives on a canvas of its own that survives scene loads
// and lies above every game screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/services/Random.h"

namespace facet {

class World;
class GameObject;
class HouseAdPanel;

// As the service numbers them.
enum class RewardedAdCategory { Upgrade = 0, Cosmetic = 1, Income = 3 };
enum class InterstitialAdCategory { Level = 5 };
enum class RewardedOutcome { Failed = 0, Skipped = 1, Finished = 2 };

struct AdSettings {
  bool rewardedAvailable = true;  // what isRewardedVideoAvailable answers once initialised
  bool interstitialAvailable = true;
  float fill = 1;                 // chance that a shown advertisement loads: 0..1
  float initDelay = 0.5f;         // seconds from initLegacy to the initialised event
  float rewardedSeconds = 5;      // countdown of a rewarded advertisement
  float interstitialSeconds = 3;  // an interstitial can be closed after this
  // For headless play and tests: close each advertisement by itself when its countdown ends
  // (a rewarded one then counts as Finished), as a patient player would.
  bool closeWhenDone = false;
  // For tests: press the close button this many seconds after each advertisement shows (below
  // 0: never). Before a rewarded one's countdown ends that skips it; an interstitial closes at
  // the first press its wait allows.
  float closeAfter = -1;
};

class AdService {
 public:
  // The names of the panel's objects: its canvas, the panel and its close button.
  static constexpr const char* kCanvasName = "HouseAds";
  static constexpr const char* kPanelName = "Panel";
  static constexpr const char* kCloseName = "Close";

  explicit AdService(AdSettings settings = {}, std::uint64_t seed = 1);
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;
  ~AdService();

  AdSettings& settings() { return settings_; }
  // The world whose frames carry the service and whose screen shows its panels.
  void Bind(World& world);

  // The calls the game makes.
  void initLegacy(const std::string& appKey, bool testMode);
  void OnInitialized(std::function<void()> handler);
  void OnRewardedResult(std::function<void(RewardedOutcome)> callback);
  void loadBanner(bool show);
  bool isRewardedVideoAvailable() const;
  bool isInterstitialReady() const;
  void showRewardedVideo(RewardedAdCategory category, const std::string& placement);
  void showInterstitial(InterstitialAdCategory category, const std::string& placement);

  // What a tester or the panel does.
  bool initialized() const { return initialized_; }
  bool showing() const { return showing_; }
  // An outcome is on its way: it reaches the game at the next frame.
  bool outcomePending() const { return !pending_.empty(); }
  bool bannerShown() const { return bannerShown_; }
  const std::string& currentPlacement() const { return placement_; }
  float secondsLeft() const { return secondsLeft_; }
  // The close button: before the countdown ends a rewarded advertisement is Skipped.
  void Close();
  std::size_t shownCount() const { return shownCount_; }

  // One frame of the service: due outcomes and events, then the countdown.
  void Pump(float dt);

 private:
  friend class HouseAdPanel;

  void Deliver(RewardedOutcome outcome);
  void EnsurePanel();
  void Hide();

  AdSettings settings_;
  Random random_;
  World* world_ = nullptr;
  Ref<GameObject> panelRoot_;
  HouseAdPanel* panel_ = nullptr;

  bool initStarted_ = false;
  bool initialized_ = false;
  float initLeft_ = 0;
  std::vector<std::function<void()>> initHandlers_;
  std::function<void(RewardedOutcome)> rewardedCallback_;
  bool bannerShown_ = false;

  bool showing_ = false;
  bool rewarded_ = false;
  std::string placement_;
  float secondsLeft_ = 0;
  float shownFor_ = 0;  // seconds the current advertisement has been on screen
  std::size_t shownCount_ = 0;
  std::vector<RewardedOutcome> pending_;  // outcomes to deliver at the next frame
};

}  // namespace facet

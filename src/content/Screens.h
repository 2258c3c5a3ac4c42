// The screens of the game flow: the start screen (a tap anywhere starts the run; its gear opens
// the settings panel), the heads-up labels (level, coins), the run's progress bar and the
// in-game barrel reward's bar, the mini-game bars, the win screen (the arrow swinging over the
// X1/X3/X5 bar, the multiplied and the plain continue buttons with their amounts, and the coin
// the payout flies), the fail screen with its retry button, and the no-advertisement notice.
// Each screen is a canvas of its own; BuildScreens wires them into the game flow controller.
#pragma once

namespace facet {
class GameManager;
class World;
}  // namespace facet

namespace facet::content {

// Object names, for the autoplayer and the tests that press them.
inline constexpr const char* kStartCanvas = "StartCanvas";
inline constexpr const char* kStartButton = "StartButton";
inline constexpr const char* kTapToPlay = "TapToPlay";            // pulses on the start screen
inline constexpr const char* kSteerHint = "Hint";                 // grows in a moment after the start screen
inline constexpr const char* kSettingsButton = "SettingsButton";  // the gear
inline constexpr const char* kSettingsPanel = "SettingsPanel";
inline constexpr const char* kSoundToggle = "SoundToggle";
inline constexpr const char* kMusicToggle = "MusicToggle";
inline constexpr const char* kVibrationToggle = "VibrationToggle";
inline constexpr const char* kConsentToggle = "ConsentToggle";
inline constexpr const char* kSettingsClose = "SettingsClose";
inline constexpr const char* kLevelProgress = "LevelProgress";
inline constexpr const char* kWinCanvas = "WinCanvas";
inline constexpr const char* kNextButton = "NextButton";                  // continue, plain amount
inline constexpr const char* kNextRewardedButton = "NextRewardedButton";  // continue, multiplied
inline constexpr const char* kMultiplierBar = "MultiplierBar";
inline constexpr const char* kRewardedArrow = "RewardedArrow";  // its player's clip is kArrowSwing
inline constexpr const char* kArrowSwing = "Swing";
inline constexpr float kArrowSwingSeconds = 2.4f;  // one sweep there and back
inline constexpr const char* kInGameRewardBar = "InGameRewardBar";
inline constexpr const char* kFailCanvas = "FailCanvas";
inline constexpr const char* kFailNextButton = "FailNextButton";
inline constexpr const char* kGiveUpButton = "GiveUpButton";

void BuildScreens(World& world, GameManager& gm);

}  // namespace facet::content

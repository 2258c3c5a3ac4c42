// The player's settings on the start screen: sound, music, vibration, and consent to analytics
// and personalised advertisements. Each is kept in the save store and switches its service when
// the level scene is created and whenever the player flips it.
//
// The panel is a screen of its own over the start screen's tap-anywhere button; while it is open
// its shade takes every press, so a tap on it never starts the run.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class PrefsStore;
struct Services;
namespace keys {
struct IntKey;
}  // namespace keys
class UiImage;
class UiLabel;

namespace settings {
inline constexpr int kOn = 1;
inline constexpr int kOff = 2;  // not 0: an unwritten key reads 0 and starts on

bool SoundOn(PrefsStore& prefs);
bool MusicOn(PrefsStore& prefs);
bool VibrationOn(PrefsStore& prefs);
bool AnalyticsConsent(PrefsStore& prefs);
// Switches the sound, the haptics and the analytics to the saved settings.
void Apply(Services& services);
}  // namespace settings

class SettingsPanel : public Component {
 public:
  Ref<GameObject> panel;  // the shade and the panel, hidden while closed
  // The toggles' looks.
  Ref<UiImage> soundImage, musicImage, vibrationImage, consentImage;
  Ref<UiLabel> soundLabel, musicLabel, vibrationLabel, consentLabel;

  void Open();
  void Close();
  bool isOpen() const;
  void ToggleSound();
  void ToggleMusic();
  void ToggleVibration();
  void ToggleConsent();

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Toggle(const keys::IntKey& key);
  void Refresh();
};

}  // namespace facet

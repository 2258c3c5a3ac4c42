// The player's settings on the start screen: vibration, and consent to analytics and personalised
// advertisements. Both are kept in the save store and switch their services when the level scene
// is created and whenever the player flips them.
//
// The panel is a screen of its own over the start screen's tap-anywhere button; while it is open
// its shade takes every press, so a tap on it never starts the run.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

class PrefsStore;
struct Services;
class UiImage;
class UiLabel;

namespace settings {
inline constexpr int kOn = 1;
inline constexpr int kOff = 2;  // not 0: an unwritten key reads 0 and starts on

bool VibrationOn(PrefsStore& prefs);
bool AnalyticsConsent(PrefsStore& prefs);
// Switches the haptics and the analytics to the saved settings.
void Apply(Services& services);
}  // namespace settings

class SettingsPanel : public Component {
 public:
  Ref<GameObject> panel;  // the shade and the panel, hidden while closed
  // The toggles' looks.
  Ref<UiImage> vibrationImage, consentImage;
  Ref<UiLabel> vibrationLabel, consentLabel;

  void Open();
  void Close();
  bool isOpen() const;
  void ToggleVibration();
  void ToggleConsent();

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Refresh();
};

}  // namespace facet

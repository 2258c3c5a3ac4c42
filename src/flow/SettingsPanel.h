// The settings panel of the start screen: a toggle for sound, music, vibration and consent to
// analytics and personalised advertisements (flow/Settings.h keeps and applies them).
//
// The panel is a screen of its own over the start screen's tap-anywhere button; while it is open
// its shade takes every press, so a tap on it never starts the run.
#pragma once

#include "platform/Handle.h"
#include "platform/Object.h"

namespace facet {

namespace keys {
struct IntKey;
}  // namespace keys
class UiImage;
class UiLabel;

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

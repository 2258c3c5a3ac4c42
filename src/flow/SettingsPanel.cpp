/*
 * Turns a press on one of the four toggles into a changed saved setting, a switched service and a
 * redrawn panel. Toggle writes the setting to the save store, then settings::Apply and Refresh
 * read it back from there, so the panel keeps no copy that could fall out of step. The saved
 * settings are also applied on creation, whether or not the panel is ever opened.
 */
#include "flow/SettingsPanel.h"

#include <string>

#include "flow/Settings.h"
#include "level/Keys.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace facet {
namespace {

constexpr Color kOnColor = Color::Hex(0x40c057);
constexpr Color kOffColor = Color::Hex(0x868e96);

void Flip(const keys::IntKey& key, PrefsStore& prefs) {
  // GetOrStart makes the first press work: an unwritten key reads 0, is given its start value 1
  // (on), and so flips to 2 (off).
  key.Set(prefs, key.GetOrStart(prefs) == settings::kOn ? settings::kOff : settings::kOn);
}

void Show(const Ref<UiImage>& image, const Ref<UiLabel>& label, const char* name, bool on) {
  if (UiImage* i = image.get()) i->color = on ? kOnColor : kOffColor;
  if (UiLabel* l = label.get()) l->text = std::string(name) + (on ? ": On" : ": Off");
}

}  // namespace

void SettingsPanel::OnCreate() { settings::Apply(world().services()); }

void SettingsPanel::OnStart() { Refresh(); }

void SettingsPanel::Open() {
  Refresh();
  if (GameObject* p = panel.get()) p->SetActive(true);
}

void SettingsPanel::Close() {
  if (GameObject* p = panel.get()) p->SetActive(false);
}

bool SettingsPanel::isOpen() const {
  const GameObject* p = panel.get();
  return p && p->activeSelf();
}

void SettingsPanel::ToggleSound() { Toggle(keys::SoundOn); }
void SettingsPanel::ToggleMusic() { Toggle(keys::MusicOn); }
void SettingsPanel::ToggleVibration() { Toggle(keys::VibrationOn); }
void SettingsPanel::ToggleConsent() { Toggle(keys::AnalyticsConsent); }

void SettingsPanel::Toggle(const keys::IntKey& key) {
  Flip(key, *world().services().prefs);
  settings::Apply(world().services());
  Refresh();
}

void SettingsPanel::Refresh() {
  PrefsStore& prefs = *world().services().prefs;
  Show(soundImage, soundLabel, "Sound", settings::SoundOn(prefs));
  Show(musicImage, musicLabel, "Music", settings::MusicOn(prefs));
  Show(vibrationImage, vibrationLabel, "Vibration", settings::VibrationOn(prefs));
  Show(consentImage, consentLabel, "Analytics & ads", settings::AnalyticsConsent(prefs));
}

}  // namespace facet

#include "flow/Settings.h"

#include <string>

#include "level/Keys.h"
#include "platform/World.h"
#include "platform/services/Services.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"

namespace facet {
namespace {

constexpr Color kOnColor = Color::Hex(0x40c057);
constexpr Color kOffColor = Color::Hex(0x868e96);

bool IsOn(const keys::IntKey& key, PrefsStore& prefs) { return key.GetOrStart(prefs) == settings::kOn; }

void Flip(const keys::IntKey& key, PrefsStore& prefs) {
  key.Set(prefs, IsOn(key, prefs) ? settings::kOff : settings::kOn);
}

void Show(const Ref<UiImage>& image, const Ref<UiLabel>& label, const char* name, bool on) {
  if (UiImage* i = image.get()) i->color = on ? kOnColor : kOffColor;
  if (UiLabel* l = label.get()) l->text = std::string(name) + (on ? ": On" : ": Off");
}

}  // namespace

namespace settings {

bool SoundOn(PrefsStore& prefs) { return IsOn(keys::SoundOn, prefs); }
bool MusicOn(PrefsStore& prefs) { return IsOn(keys::MusicOn, prefs); }
bool VibrationOn(PrefsStore& prefs) { return IsOn(keys::VibrationOn, prefs); }
bool AnalyticsConsent(PrefsStore& prefs) { return IsOn(keys::AnalyticsConsent, prefs); }

void Apply(Services& services) {
  PrefsStore& prefs = *services.prefs;
  if (services.audio) {
    services.audio->SetSoundOn(SoundOn(prefs));
    services.audio->SetMusicOn(MusicOn(prefs));
  }
  if (services.haptics) services.haptics->SetEnabled(VibrationOn(prefs));
  if (services.analytics) services.analytics->SetEnabled(AnalyticsConsent(prefs));
  // The advertisement service only shows the game's own house ads, which are not personalised:
  // for it the consent needs nothing more than being kept.
}

}  // namespace settings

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

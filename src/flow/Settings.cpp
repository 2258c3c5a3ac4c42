#include "flow/Settings.h"

#include "level/Keys.h"
#include "platform/services/Services.h"

namespace facet {
namespace {

bool IsOn(const keys::IntKey& key, PrefsStore& prefs) { return key.GetOrStart(prefs) == settings::kOn; }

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

}  // namespace facet

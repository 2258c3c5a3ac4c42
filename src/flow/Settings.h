// The player's settings: sound, music, vibration, and consent to analytics and personalised
// advertisements. Each is kept in the save store and switches its service when the level scene
// is created and whenever the player flips it (on the start screen's SettingsPanel).
#pragma once

namespace facet {

class PrefsStore;
struct Services;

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

}  // namespace facet

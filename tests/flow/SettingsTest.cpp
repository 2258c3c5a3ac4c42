// The start screen's settings panel and the run's progress bar.
#include "flow/LevelProgressBar.h"
#include "flow/Settings.h"
#include "flow/SettingsPanel.h"
#include "level/Keys.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiLabel.h"
#include "support/RunFixture.h"

namespace facet::test {
namespace {

class SettingsTest : public RunFixture {
 protected:
  Services& services() { return world.services(); }
  GameObject& Start() { return *gm().startCanvas.get(); }
  GameObject& Find(const char* name) {
    GameObject* o = world.FindByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  SettingsPanel& settings() { return *Start().GetComponent<SettingsPanel>(); }
  void OpenSettings() {
    Tap(Find(content::kSettingsButton));
    ASSERT_TRUE(settings().isOpen());
  }
  std::string FindLabel(const char* toggle) {
    return Find(toggle).FindChild("Label")->GetComponent<UiLabel>()->text;
  }
  int HapticTaps() {
    services().haptics->LightTap();
    return services().hapticTaps->taps();
  }
};

TEST_F(SettingsTest, TogglesAreSavedAndSwitchTheServicesNowAndInTheNextScene) {
  Load();
  EXPECT_TRUE(services().haptics->enabled());
  EXPECT_TRUE(services().analytics->enabled());
  OpenSettings();

  Tap(Find(content::kVibrationToggle));
  EXPECT_EQ(keys::VibrationOn.Get(prefs()), settings::kOff);
  EXPECT_EQ(HapticTaps(), 0);
  Tap(Find(content::kConsentToggle));
  EXPECT_EQ(keys::AnalyticsConsent.Get(prefs()), settings::kOff);
  EXPECT_FALSE(services().analytics->enabled());

  // A fresh level scene takes the saved settings, whatever the services were left at.
  services().haptics->SetEnabled(true);
  services().analytics->SetEnabled(true);
  world.ReloadScene();
  Step(2);
  EXPECT_FALSE(services().haptics->enabled());
  EXPECT_FALSE(services().analytics->enabled());
  StartRun();
  EXPECT_TRUE(services().analyticsEvents->events().empty());  // no consent: the start is not sent

  // Flipping back turns them on again.
  world.ReloadScene();
  Step(2);
  OpenSettings();
  Tap(Find(content::kVibrationToggle));
  Tap(Find(content::kConsentToggle));
  EXPECT_EQ(keys::VibrationOn.Get(prefs()), settings::kOn);
  EXPECT_EQ(HapticTaps(), 1);
  EXPECT_TRUE(services().analytics->enabled());
}

TEST_F(SettingsTest, SoundAndMusicAreSavedAndSwitchTheAudio) {
  auto recorder = std::make_unique<RecordingAudio>();
  RecordingAudio& audio = *recorder;
  services().audio = std::move(recorder);
  Load();
  OpenSettings();
  EXPECT_TRUE(audio.soundOn());
  EXPECT_TRUE(audio.musicOn());
  EXPECT_EQ(audio.Count("Button"), 1);  // the gear's press is heard

  Tap(Find(content::kSoundToggle));
  EXPECT_EQ(keys::SoundOn.Get(prefs()), settings::kOff);
  EXPECT_FALSE(audio.soundOn());
  EXPECT_TRUE(audio.musicOn());         // each switch is its own
  EXPECT_EQ(audio.Count("Button"), 1);  // the press that silences is not heard
  Tap(Find(content::kMusicToggle));
  EXPECT_EQ(keys::MusicOn.Get(prefs()), settings::kOff);
  EXPECT_FALSE(audio.musicOn());

  // A fresh level scene takes the saved switches.
  audio.SetSoundOn(true);
  audio.SetMusicOn(true);
  world.ReloadScene();
  Step(2);
  EXPECT_FALSE(audio.soundOn());
  EXPECT_FALSE(audio.musicOn());
  OpenSettings();
  Tap(Find(content::kSoundToggle));
  EXPECT_TRUE(audio.soundOn());
  EXPECT_EQ(audio.Count("Button"), 2);  // the press that brings sound back is
  EXPECT_EQ(FindLabel(content::kSoundToggle), "Sound: On");
  EXPECT_EQ(FindLabel(content::kMusicToggle), "Music: Off");
}

TEST_F(SettingsTest, TapsOnTheOpenPanelDoNotStartTheRunAndCloseLetsItStart) {
  Load();
  OpenSettings();
  EXPECT_FALSE(gm().started);  // the gear itself does not start it
  for (Vec2 at : {Vec2{0.5f, 0.08f}, Vec2{0.05f, 0.5f}, Vec2{0.5f, 0.5f}}) {  // shade, shade, panel
    Touch(at.x, at.y);
    Step();
    Release();
    Step();
    EXPECT_FALSE(gm().started) << at.x << "," << at.y;
  }
  Tap(Find("Title"));
  EXPECT_FALSE(gm().started);

  Tap(Find(content::kSettingsClose));
  EXPECT_FALSE(settings().isOpen());
  EXPECT_FALSE(gm().started);
  StartRun();
}

TEST(LevelProgressTest, IsThePartOfTheWayClamped) {
  struct Case {
    float z, want;
  } cases[] = {{10, 0}, {5, 0}, {60, 0.5f}, {110, 1}, {150, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(LevelProgress(c.z, 10, 110), c.want) << c.z;
  EXPECT_FLOAT_EQ(LevelProgress(50, 10, 10), 0);  // a course of no length
}

TEST_F(SettingsTest, TheProgressBarFillsFromTheStartToTheFinish) {
  levels = {StraightLevel(100)};
  Load();
  GameObject& bar = *world.Find<LevelProgressBar>()->gameObject().FindChild("Bar");
  UiImage& fill = *bar.FindChild("Fill")->GetComponent<UiImage>();
  EXPECT_FALSE(bar.activeSelf());  // not on the start screen
  StartRun();
  Step();
  EXPECT_TRUE(bar.activeSelf());
  EXPECT_NEAR(fill.fillAmount, 0, 0.01f);

  const float startZ = content::kVehicleStart.z;
  for (float part : {0.5f, 1.0f}) {
    Vec3 p = vehicle().position();
    vehicle().SetPosition({p.x, p.y, startZ + part * (100 - startZ)});
    Step();
    EXPECT_NEAR(fill.fillAmount, part, 0.01f) << part;
  }
}

}  // namespace
}  // namespace facet::test

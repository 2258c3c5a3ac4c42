// The OpenAL backend of the audio service, one for both targets: openal-soft on the desktop,
// emscripten's OpenAL over WebAudio in the browser. It keeps one buffer per clip, one source per
// voice and one looping source for the music; sources are not placed in space.
#pragma once

#include <functional>
#include <memory>

#include "platform/services/Audio.h"

namespace facet {

class OpenAlAudio : public AudioService {
 public:
  // The default output device, or null (logged) when there is none: the caller plays silent.
  static std::unique_ptr<OpenAlAudio> Open();
  ~OpenAlAudio() override;

  bool wantsSamples() const override { return true; }

  // Holds or resumes everything that sounds (a hidden page).
  void SetPaused(bool paused);
  // Seconds of sound the device has mixed so far; negative where the device cannot tell.
  double deviceSeconds() const;
  // Asked before every play: false holds the sound back (a browser before the first touch).
  void SetReadyCheck(std::function<bool()> ready) { ready_ = std::move(ready); }

  struct Device;
  explicit OpenAlAudio(std::unique_ptr<Device> device);

 protected:
  bool Ready() override { return !ready_ || ready_(); }

  void Upload(ClipId id, const AudioClip& clip) override;
  void StartVoice(int voice, ClipId id, float gain, float pitch) override;
  void StopVoice(int voice) override;
  void StartMusic(ClipId id, float gain) override;
  void SetMusicGain(float gain) override;
  void StopMusic() override;

 private:
  std::unique_ptr<Device> device_;
  std::function<bool()> ready_;
};

}  // namespace facet

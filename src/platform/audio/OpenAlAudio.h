// The OpenAL backend of the audio service on the desktop (openal-soft; the browser's is
// platform/web/WebAudio). It keeps one buffer per clip, one source per voice and one looping
// source for the music; sources are not placed in space.
#pragma once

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

  struct Device;
  explicit OpenAlAudio(std::unique_ptr<Device> device);

 protected:
  void Upload(ClipId id, const AudioClip& clip) override;
  void StartVoice(int voice, ClipId id, float gain, float pitch) override;
  void StopVoice(int voice) override;
  void StartMusic(ClipId id, float gain) override;
  void SetMusicGain(float gain) override;
  void StopMusic() override;

 private:
  std::unique_ptr<Device> device_;
};

}  // namespace facet

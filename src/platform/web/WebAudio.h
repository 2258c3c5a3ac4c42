// The browser's sound output: the audio service straight over the page's WebAudio context.
//
// Each clip becomes an AudioBuffer once, when it is registered. A play is one
// AudioBufferSourceNode (the clip's buffer at the play's speed) through a gain of its own,
// started at once; the browser mixes it from then on and nothing of it runs per frame. The
// sources are made ahead, a few spares per clip, outside the frame. The music is one looping
// source into a gain of its own, which the service's fade moves.
//
// The page's handle, Module.facetAudio, holds the context (`ctx`), the clips' buffers by id, and
// what sounds (`voices`: {source, gain} by voice; `music`: the loop's source). The browser holds
// the context until the player has touched the page, and this backend holds it again while the
// page is hidden: until it runs, plays are dropped and the music waits (AudioService::Ready).
#pragma once

#include <memory>

#include "platform/services/Audio.h"

namespace facet::web {

class WebAudio final : public AudioService {
 public:
  // The page's sound output, or null (logged) when the browser has none: the caller plays silent.
  static std::unique_ptr<WebAudio> Open();
  ~WebAudio() override;

  bool wantsSamples() const override { return true; }

 protected:
  bool Ready() override { return running_ != 0; }
  void Upload(ClipId id, const AudioClip& clip) override;
  void StartVoice(int voice, ClipId id, float gain, float pitch) override;
  void StopVoice(int voice) override;
  void StartMusic(ClipId id, float gain) override;
  void SetMusicGain(float gain) override;
  void StopMusic() override;

 private:
  WebAudio() = default;
  int running_ = 0;       // 1 while the page's context runs: the page writes it as that changes
  float musicGain_ = -1;  // the level last given to the music's gain: a steady fade asks nothing
};

}  // namespace facet::web

#include "platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <cstdint>

#include "platform/Log.h"

// Makes the context, a gain per voice and one for the music, and listens for the moments the
// browser lets the page sound. Browsers hold a page's sound until the player has touched it, and
// the release must come from inside a press's own handler (a touch's end, a click, a key): each
// of them resumes the sound until it runs. A hidden page holds its sound and gets it back when it
// shows again. 0 when the browser has no WebAudio, or refuses a context.
// clang-format off
EM_JS(int, facet_sound_open, (int voices), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  var ctx;
  try {
    ctx = new Context();
  } catch (e) {
    return 0;
  }
  var gain = function() {
    var g = ctx.createGain();
    g.connect(ctx.destination);
    return g;
  };
  var s = {ctx: ctx, buffers: [], voices: [], gains: [], music: null, musicGain: gain()};
  for (var i = 0; i < voices; i++) {
    s.voices.push(null);
    s.gains.push(gain());
  }
  var unlock = function() {
    if (!document.hidden && ctx.state !== "running" && ctx.state !== "closed") ctx.resume();
  };
  var shown = function() {
    if (ctx.state === "closed") return;
    if (document.hidden) {
      if (ctx.state === "running") ctx.suspend();
    } else if (!navigator.userActivation || navigator.userActivation.hasBeenActive) {
      ctx.resume();
    }
  };
  s.listeners = [["touchend", unlock], ["pointerup", unlock], ["mousedown", unlock], ["keydown", unlock],
                 ["click", unlock], ["visibilitychange", shown]];
  s.listeners.forEach(function(l) {
    document.addEventListener(l[0], l[1], {capture: true, passive: true});
  });
  Module["facetAudio"] = s;
  return 1;
});
// clang-format on

// clang-format off
EM_JS(void, facet_sound_close, (), {
  var s = Module["facetAudio"];
  if (!s) return;
  s.listeners.forEach(function(l) {
    document.removeEventListener(l[0], l[1], {capture: true});
  });
  s.ctx.close();
  delete Module["facetAudio"];
});
// clang-format on

// clang-format off
EM_JS(int, facet_sound_running, (), {
  return Module["facetAudio"].ctx.state === "running" ? 1 : 0;
});
// clang-format on

// The clip's 16-bit samples as a buffer of floats at the clip's own rate (the context resamples
// it as it plays). 0 when the browser refuses the buffer (a rate it does not take, no memory).
// clang-format off
EM_JS(int, facet_sound_upload, (int id, const std::int16_t* samples, int count, int rate), {
  var s = Module["facetAudio"];
  var buffer;
  try {
    buffer = s.ctx.createBuffer(1, count, rate);
  } catch (e) {
    return 0;
  }
  var out = buffer.getChannelData(0);
  var from = samples >> 1;
  for (var i = 0; i < count; i++) out[i] = HEAP16[from + i] / 32768;
  s.buffers[id] = buffer;
  return 1;
});
// clang-format on

// Stops a source and lets it go: a source plays once, so each play makes a new one.
// clang-format off
EM_JS(void, facet_sound_stop, (int voice), {
  var s = Module["facetAudio"];
  var source = voice < 0 ? s.music : s.voices[voice];
  if (!source) return;
  try {
    source.stop();
  } catch (e) {
  }
  source.disconnect();
  if (voice < 0) s.music = null;
  else s.voices[voice] = null;
});
// clang-format on

// A voice (or, at -1, the music's loop) starts the clip now at `gain` and `pitch` (a speed).
// clang-format off
EM_JS(void, facet_sound_start, (int voice, int id, float gain, float pitch), {
  var s = Module["facetAudio"];
  var buffer = s.buffers[id];
  if (!buffer) return;
  var music = voice < 0;
  var old = music ? s.music : s.voices[voice];
  if (old) {
    try {
      old.stop();
    } catch (e) {
    }
    old.disconnect();
  }
  var source = s.ctx.createBufferSource();
  source.buffer = buffer;
  source.loop = music;
  source.playbackRate.value = pitch;
  var g = music ? s.musicGain : s.gains[voice];
  g.gain.value = gain;
  source.connect(g);
  source.start();
  if (music) s.music = source;
  else s.voices[voice] = source;
});
// clang-format on

// clang-format off
EM_JS(void, facet_sound_music_gain, (float gain), {
  Module["facetAudio"].musicGain.gain.value = gain;
});
// clang-format on

namespace facet::web {
namespace {

constexpr int kMusic = -1;  // the music's loop, where a voice's index goes

}  // namespace

std::unique_ptr<WebAudio> WebAudio::Open() {
  if (!facet_sound_open(kVoices)) {
    log::Info("audio: the browser has no sound output; playing silent");
    return nullptr;
  }
  return std::unique_ptr<WebAudio>(new WebAudio);
}

WebAudio::~WebAudio() { facet_sound_close(); }

bool WebAudio::Ready() { return facet_sound_running() != 0; }

void WebAudio::Upload(ClipId id, const AudioClip& clip) {
  if (clip.samples.empty()) return;
  if (!facet_sound_upload(id, clip.samples.data(), static_cast<int>(clip.samples.size()), clip.sampleRate)) {
    log::Warn("audio: the browser refused the sound '{}' ({} samples at {} Hz); it plays silent", clip.name,
              clip.samples.size(), clip.sampleRate);
  }
}

void WebAudio::StartVoice(int voice, ClipId id, float gain, float pitch) {
  facet_sound_start(voice, id, gain, pitch);
}

void WebAudio::StopVoice(int voice) { facet_sound_stop(voice); }

void WebAudio::StartMusic(ClipId id, float gain) {
  facet_sound_start(kMusic, id, gain, 1);
  musicGain_ = gain;
}

void WebAudio::SetMusicGain(float gain) {
  if (gain == musicGain_) return;
  musicGain_ = gain;
  facet_sound_music_gain(gain);
}

void WebAudio::StopMusic() {
  facet_sound_stop(kMusic);
  musicGain_ = -1;
}

}  // namespace facet::web

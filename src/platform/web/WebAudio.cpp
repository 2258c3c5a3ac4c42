#include "platform/web/WebAudio.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/Log.h"

// Makes the context and the music's gain, and listens for the moments the browser lets the page
// sound. Browsers hold a page's sound until the player has touched it, and the release must come
// from inside a press's own handler (a touch's end, a click, a key): each of them resumes the
// sound until it runs. A hidden page holds its sound and gets it back when it shows again. The
// context's state is kept in `*running` as it changes, so a play asks the page nothing to know
// it. 0 when the browser has no WebAudio, or refuses a context.
//
// Making a source costs the page far more than starting it (about half a millisecond on a slow
// phone), so each clip keeps spare sources, each already holding its buffer and joined to a gain
// of its own: one more than the clip may sound at once. A spare's gain joins the output only
// when it plays, so the spares waiting cost the browser's mixer nothing. A play sets the two
// levels, joins the gain and starts the source; when it ends (or is stopped), the browser's own
// event, outside any frame, lets its gain go and makes its clip a new spare.
// clang-format off
EM_JS(int, facet_sound_open, (int* running), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  // The page makes one while the game downloads (index.html).
  var ctx = Module["facetAudioContext"];
  delete Module["facetAudioContext"];
  if (!ctx || ctx.state === "closed") {
    try {
      ctx = new Context();
    } catch (e) {
      return 0;
    }
  }
  var musicGain = ctx.createGain();
  musicGain.connect(ctx.destination);
  var s = {ctx: ctx, buffers: [], spares: [], keep: [], voices: [], music: null, musicGain: musicGain};
  s.state = function() {
    HEAP32[running >> 2] = ctx.state === "running" ? 1 : 0;
  };
  s.state();
  s.make = function(id) {
    var source = ctx.createBufferSource();
    source.buffer = s.buffers[id];
    var gain = ctx.createGain();
    source.connect(gain);
    source.onended = function() {
      gain.disconnect();
      s.fill(id);
    };
    return {source: source, gain: gain};
  };
  s.fill = function(id) {
    if (ctx.state === "closed") return;
    var spares = s.spares[id];
    while (spares.length < s.keep[id]) spares.push(s.make(id));
  };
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
  ctx.addEventListener("statechange", s.state);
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
  s.ctx.removeEventListener("statechange", s.state);
  s.listeners.forEach(function(l) {
    document.removeEventListener(l[0], l[1], {capture: true});
  });
  s.ctx.close();
  delete Module["facetAudio"];
});
// clang-format on

// The clip's 16-bit samples as a buffer of floats at the clip's own rate (the context resamples
// it as it plays), and its `spares`, made once the frame is done. 0 when the browser refuses the
// buffer (a rate it does not take, no memory).
// clang-format off
EM_JS(int, facet_sound_upload, (int id, const std::int16_t* samples, int count, int rate, int spares), {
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
  s.spares[id] = [];
  s.keep[id] = spares;
  setTimeout(function() {
    s.fill(id);
  }, 0);
  return 1;
});
// clang-format on

// A voice starts the clip now at `gain` and `pitch` (a speed), on one of the clip's spares (made
// on the spot when there is none left).
// clang-format off
EM_JS(void, facet_sound_start, (int voice, int id, float gain, float pitch), {
  var s = Module["facetAudio"];
  if (!s.buffers[id]) return;
  var old = s.voices[voice];
  if (old) old.source.stop();
  var spares = s.spares[id];
  var play = spares.pop() || s.make(id);
  play.gain.gain.value = gain;
  play.source.playbackRate.value = pitch;
  play.gain.connect(s.ctx.destination);
  play.source.start();
  s.voices[voice] = play;
});
// clang-format on

// clang-format off
EM_JS(void, facet_sound_stop, (int voice), {
  var s = Module["facetAudio"];
  var play = s.voices[voice];
  if (!play) return;
  play.source.stop();
  s.voices[voice] = null;
});
// clang-format on

// The music: one looping source into the music's gain, made when it starts (once a menu).
// clang-format off
EM_JS(void, facet_sound_start_music, (int id, float gain), {
  var s = Module["facetAudio"];
  var buffer = s.buffers[id];
  if (!buffer) return;
  if (s.music) {
    s.music.stop();
    s.music.disconnect();
  }
  var source = s.ctx.createBufferSource();
  source.buffer = buffer;
  source.loop = true;
  s.musicGain.gain.value = gain;
  source.connect(s.musicGain);
  source.start();
  s.music = source;
});
// clang-format on

// clang-format off
EM_JS(void, facet_sound_music_gain, (float gain), {
  Module["facetAudio"].musicGain.gain.value = gain;
});
// clang-format on

// clang-format off
EM_JS(void, facet_sound_stop_music, (), {
  var s = Module["facetAudio"];
  if (!s.music) return;
  s.music.stop();
  s.music.disconnect();
  s.music = null;
});
// clang-format on

namespace facet::web {

std::unique_ptr<WebAudio> WebAudio::Open() {
  std::unique_ptr<WebAudio> audio(new WebAudio);
  if (!facet_sound_open(&audio->running_)) {
    log::Info("audio: the browser has no sound output; playing silent");
    return nullptr;
  }
  return audio;
}

WebAudio::~WebAudio() { facet_sound_close(); }

void WebAudio::Upload(ClipId id, const AudioClip& clip) {
  if (clip.samples.empty()) return;
  const int spares = std::max(clip.rules.maxVoices, 0) + 1;
  if (!facet_sound_upload(id, clip.samples.data(), static_cast<int>(clip.samples.size()), clip.sampleRate,
                          spares)) {
    log::Warn("audio: the browser refused the sound '{}' ({} samples at {} Hz); it plays silent", clip.name,
              clip.samples.size(), clip.sampleRate);
  }
}

void WebAudio::StartVoice(int voice, ClipId id, float gain, float pitch) {
  facet_sound_start(voice, id, gain, pitch);
}

void WebAudio::StopVoice(int voice) { facet_sound_stop(voice); }

void WebAudio::StartMusic(ClipId id, float gain) {
  facet_sound_start_music(id, gain);
  musicGain_ = gain;
}

void WebAudio::SetMusicGain(float gain) {
  if (gain == musicGain_) return;
  musicGain_ = gain;
  facet_sound_music_gain(gain);
}

void WebAudio::StopMusic() {
  facet_sound_stop_music();
  musicGain_ = -1;
}

}  // namespace facet::web

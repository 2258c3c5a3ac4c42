/*
 * Opens the default sound device through OpenAL and plays clips on it. Open builds the device,
 * context and sources and hands them over in one Device, Upload turns a clip's samples into a
 * buffer stored under its id, and starting a voice or the music attaches that buffer to a source.
 * An id must have been uploaded before it is started, since the buffer list is indexed without a
 * bounds check. When set-up fails, Open closes what it had opened and returns null.
 */
#include "platform/audio/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

#include "platform/Log.h"

namespace facet {
namespace {

// ALC_SOFT_pause_device and ALC_SOFT_device_clock, named here: emscripten's headers lack
// alext.h, and both runtimes hand the functions out by name.
using PauseFn = void (*)(ALCdevice*);
using Int64Fn = void (*)(ALCdevice*, ALCenum, ALCsizei, long long*);
constexpr ALCenum kDeviceClock = 0x1600;  // ALC_DEVICE_CLOCK_SOFT

// OpenAL keeps an error until it is read, and reading clears it, so a failure reported here may
// come from an earlier call that nobody checked.
void Check(const char* what) {
  if (ALenum error = alGetError(); error != AL_NO_ERROR) log::Warn("audio: {} failed (0x{:x})", what, error);
}

}  // namespace

// Has no destructor of its own: Open releases the handles on its failure paths, and ~OpenAlAudio
// does so once the object exists.
struct OpenAlAudio::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALuint voices[kVoices] = {};
  ALuint music = 0;
  std::vector<ALuint> buffers;  // by clip; 0 for a clip without samples
  // These stay null where the runtime lacks the extension, and the callers test for that.
  PauseFn pause = nullptr, resume = nullptr;
  Int64Fn getInt64 = nullptr;
};

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open() {
  auto d = std::make_unique<Device>();
  d->device = alcOpenDevice(nullptr);
  if (!d->device) {
    log::Info("audio: no sound output device; playing silent");
    return nullptr;
  }
  d->context = alcCreateContext(d->device, nullptr);
  // OpenAL calls act on the current context, so this must succeed before any source is made.
  if (!d->context || !alcMakeContextCurrent(d->context)) {
    log::Warn("audio: cannot set up the sound output; playing silent");
    if (d->context) alcDestroyContext(d->context);
    alcCloseDevice(d->device);
    return nullptr;
  }
  // Drops any older error, so the check below speaks only of the two source requests.
  alGetError();
  alGenSources(kVoices, d->voices);
  alGenSources(1, &d->music);
  if (alGetError() != AL_NO_ERROR) {
    log::Warn("audio: the sound output has too few voices; playing silent");
    // A context must not be current while it is destroyed; the destructor keeps the same order.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d->context);
    alcCloseDevice(d->device);
    return nullptr;
  }
  // Every source plays at the listener: the game's sounds are not placed in space.
  for (ALuint s : d->voices) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(d->music, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(d->music, AL_LOOPING, AL_TRUE);
  if (alcIsExtensionPresent(d->device, "ALC_SOFT_pause_device")) {
    d->pause = reinterpret_cast<PauseFn>(alcGetProcAddress(d->device, "alcDevicePauseSOFT"));
    d->resume = reinterpret_cast<PauseFn>(alcGetProcAddress(d->device, "alcDeviceResumeSOFT"));
  }
  if (alcIsExtensionPresent(d->device, "ALC_SOFT_device_clock")) {
    d->getInt64 = reinterpret_cast<Int64Fn>(alcGetProcAddress(d->device, "alcGetInteger64vSOFT"));
  }
  log::Info("audio: {}", alcGetString(d->device, ALC_DEVICE_SPECIFIER));
  return std::make_unique<OpenAlAudio>(std::move(d));
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<Device> device) : device_(std::move(device)) {}

// The order matters: a buffer cannot be deleted while a source still holds it, and both must go
// while the context is current.
OpenAlAudio::~OpenAlAudio() {
  Device& d = *device_;
  alSourceStopv(kVoices, d.voices);
  alSourceStop(d.music);
  alDeleteSources(kVoices, d.voices);
  alDeleteSources(1, &d.music);
  for (ALuint b : d.buffers) {
    if (b) alDeleteBuffers(1, &b);
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(d.context);
  alcCloseDevice(d.device);
}

// Without the pause extension this does nothing and the sound runs on.
void OpenAlAudio::SetPaused(bool paused) {
  PauseFn fn = paused ? device_->pause : device_->resume;
  if (fn) fn(device_->device);
}

// The clock counts nanoseconds: 1,500,000,000 comes back as 1.5.
double OpenAlAudio::deviceSeconds() const {
  if (!device_->getInt64) return -1;
  long long nanoseconds = 0;
  device_->getInt64(device_->device, kDeviceClock, 1, &nanoseconds);
  return static_cast<double>(nanoseconds) / 1e9;
}

void OpenAlAudio::Upload(ClipId id, const AudioClip& clip) {
  std::vector<ALuint>& buffers = device_->buffers;
  // Ids may arrive in any order; id 5 into an empty list makes six entries, the unfilled ones 0.
  // This runs before the empty check so that a silent clip has an entry too.
  if (buffers.size() <= static_cast<std::size_t>(id)) buffers.resize(static_cast<std::size_t>(id) + 1, 0);
  if (clip.samples.empty()) return;
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(),
               static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
  Check("loading a sound");
  buffers[static_cast<std::size_t>(id)] = buffer;
}

void OpenAlAudio::StartVoice(int voice, ClipId id, float gain, float pitch) {
  const ALuint buffer = device_->buffers[static_cast<std::size_t>(id)];
  // A clip without samples leaves the voice as it was, including a sound still playing on it.
  if (!buffer) return;
  const ALuint source = device_->voices[voice];
  // A source refuses a new buffer while it is playing or paused, so it is stopped first.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_GAIN, gain);
  alSourcef(source, AL_PITCH, pitch);
  alSourcePlay(source);
}

void OpenAlAudio::StopVoice(int voice) { alSourceStop(device_->voices[voice]); }

// Looping was set once in Open. A clip without samples returns before the stop, so music already
// playing carries on.
void OpenAlAudio::StartMusic(ClipId id, float gain) {
  const ALuint buffer = device_->buffers[static_cast<std::size_t>(id)];
  if (!buffer) return;
  const ALuint source = device_->music;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_GAIN, gain);
  alSourcePlay(source);
}

void OpenAlAudio::SetMusicGain(float gain) { alSourcef(device_->music, AL_GAIN, gain); }

void OpenAlAudio::StopMusic() { alSourceStop(device_->music); }

}  // namespace facet

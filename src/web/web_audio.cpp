/*
 * Keeps a fixed set of buffers cycling between a free list and the queue of one OpenAL source. The
 * constructor loads the synthesised clips into the mixer, then opens the device. Each Pump matches
 * the mixer's voices to the scenes, reclaims played buffers, and refills and queues every free
 * one. A null _context marks silent mode.
 */
#include "web/web_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "platform/log/log.h"
#include "render/audio_clips.h"

namespace Pelmora::Web {

namespace {
constexpr int kBlock = 1024;  // samples per buffer
constexpr int kBuffers = 6;   // at 48 kHz, about 128 ms when all are queued
}  // namespace

WebAudio::WebAudio() : _block(kBlock), _pcm(kBlock) {
  for (Render::SynthClip& clip : Render::SynthesiseClips(_mixer.sampleRate())) {
    _mixer.AddClip(clip.name, std::move(clip.samples));
  }
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    Platform::Log::Warning("No sound device, playing silently");
    return;
  }
  _device = device;
  _context = context;
  alGenSources(1, &_source);
  _free.resize(kBuffers);
  alGenBuffers(kBuffers, _free.data());
}

void WebAudio::TakeBackPlayed() {
  ALint processed = 0;
  alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint done = 0;
    alSourceUnqueueBuffers(_source, 1, &done);
    _free.push_back(done);
  }
}

WebAudio::~WebAudio() {
  if (!_context) return;
  // Stopping marks every queued buffer as processed, so the call below brings them all back to
  // _free and the deletion covers the whole set. The GL objects must go while the context is still
  // current.
  alSourceStop(_source);
  TakeBackPlayed();
  alDeleteSources(1, &_source);
  alDeleteBuffers(static_cast<ALsizei>(_free.size()), _free.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(_context));
  alcCloseDevice(static_cast<ALCdevice*>(_device));
}

void WebAudio::Pump(const std::vector<const Platform::Scene*>& scenes) {
  _mixer.Sync(Render::AudioMixer::SourcesOf(scenes));
  if (!_context) {
    // One sixtieth of a second is mixed and dropped, 800 samples at 48 kHz, which must fit in
    // _block.
    _mixer.Render(_block.data(), static_cast<size_t>(_mixer.sampleRate() / 60));
    return;
  }
  TakeBackPlayed();
  while (!_free.empty()) {
    _mixer.Render(_block.data(), kBlock);
    for (int i = 0; i < kBlock; ++i) {
      _pcm[i] = static_cast<int16_t>(std::clamp(_block[i], -1.0f, 1.0f) * 32767.0f);
    }
    ALuint buffer = _free.back();
    _free.pop_back();
    alBufferData(buffer, AL_FORMAT_MONO16, _pcm.data(), kBlock * sizeof(int16_t), _mixer.sampleRate());
    alSourceQueueBuffers(_source, 1, &buffer);
  }
  ALint state = 0;
  alGetSourcei(_source, AL_SOURCE_STATE, &state);
  // A source that has played its whole queue stops by itself, so this restarts it after a late
  // frame as well as starting it the first time.
  if (state != AL_PLAYING) alSourcePlay(_source);
}

}  // namespace Pelmora::Web

#include "render/audio_output.h"

#include <SDL.h>

#include <string>

#include "platform/log/log.h"
#include "render/audio_clips.h"
#include "render/window.h"

namespace Pelmora::Render {

namespace {
constexpr int kBlock = 1024;  // samples per push to the device
}

AudioOutput::AudioOutput(const WindowOptions& options) {
  _mixer.soundEnabled = !options.disableSound;
  _mixer.musicEnabled = !options.disableMusic;
  for (SynthClip& clip : SynthesiseClips(_mixer.sampleRate())) _mixer.AddClip(clip.name, std::move(clip.samples));
  KeepSignalsForTheApp();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Platform::Log::Warning(std::string("No sound device, playing silently: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = _mixer.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBlock;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    Platform::Log::Warning(std::string("No sound device, playing silently: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  _device = device;
  SDL_PauseAudioDevice(_device, 0);
}

AudioOutput::~AudioOutput() {
  if (_device != 0) {
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::Pump(const std::vector<const Platform::Scene*>& scenes) {
  _mixer.Sync(AudioMixer::SourcesOf(scenes));
  float block[kBlock];
  if (_device == 0) {
    // About one frame's worth.
    _mixer.Render(block, static_cast<size_t>(_mixer.sampleRate() / 60));
    return;
  }
  const Uint32 target = static_cast<Uint32>(_mixer.sampleRate() * 0.08) * sizeof(float);
  while (SDL_GetQueuedAudioSize(_device) < target) {
    _mixer.Render(block, kBlock);
    SDL_QueueAudio(_device, block, sizeof block);
  }
}

}  // namespace Pelmora::Render

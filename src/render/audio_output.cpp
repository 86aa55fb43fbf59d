/*
 * Opens an SDL audio device and keeps its queue filled from the mixer. The constructor starts the
 * clip synthesis on another thread and tries for a device; Pump then takes the clips once they are
 * ready, syncs the mixer with the scenes and renders. The worker only returns its clips and never
 * touches the mixer. Without a device _device stays 0 and the voices advance unheard.
 */
#include "render/audio_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <string>

#include "platform/log/log.h"
#include "render/audio_clips.h"
#include "render/window.h"

namespace Pelmora::Render {

namespace {
constexpr int kBlock = 1024;  // samples per push to the device

// Standard error sent to /dev/null until Restore (or the end of its scope).
class QuietStderr {
 public:
  QuietStderr() {
    // Flushed first so text already buffered still reaches the real standard error.
    std::fflush(stderr);
    _saved = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (_saved < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) Restore();
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() { Restore(); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  void Restore() {
    // -1 marks nothing to restore, so an explicit call and the destructor can both run.
    if (_saved < 0) return;
    std::fflush(stderr);
    ::dup2(_saved, STDERR_FILENO);
    ::close(_saved);
    _saved = -1;
  }

 private:
  int _saved = -1;
};
}  // namespace

AudioOutput::AudioOutput(const WindowOptions& options) {
  _mixer.soundEnabled = !options.disableSound;
  _mixer.musicEnabled = !options.disableMusic;
  if (_mixer.soundEnabled || _mixer.musicEnabled) {
    // A future from std::async waits in its destructor, so destroying this object early blocks
    // until the synthesis ends.
    _clips = std::async(std::launch::async, SynthesiseClips, _mixer.sampleRate());
  }
  KeepSignalsForTheApp();
  // The sound libraries under SDL write their own lines to standard error while they look for a
  // device; the one line the player gets is ours.
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.Restore();
    Platform::Log::Warning(std::string("No sound device, playing silently: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = _mixer.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBlock;
  // With 0 allowed changes SDL converts to the requested format itself, so the mixer's rate holds
  // whatever the hardware uses.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  quiet.Restore();
  if (device == 0) {
    Platform::Log::Warning(std::string("No sound device, playing silently: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  _device = device;
  // SDL opens a device paused.
  SDL_PauseAudioDevice(_device, 0);
}

AudioOutput::~AudioOutput() {
  if (_device != 0) {
    SDL_CloseAudioDevice(_device);
    // Balances the constructor's SDL_InitSubSystem; its failure paths leave nothing to undo here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::Pump(const std::vector<const Platform::Scene*>& scenes) {
  if (_clips.valid() && _clips.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    for (SynthClip& clip : _clips.get()) _mixer.AddClip(clip.name, std::move(clip.samples));
  }
  _mixer.Sync(AudioMixer::SourcesOf(scenes));
  float block[kBlock];
  // At 48000 Hz this mixes and drops 800 samples, within the 1024 of the block.
  if (_device == 0) {
    // About one frame's worth.
    _mixer.Render(block, static_cast<size_t>(_mixer.sampleRate() / 60));
    return;
  }
  // In bytes: 3840 samples of 4 bytes are 15360, so an empty queue takes four blocks of 4096.
  const Uint32 target = static_cast<Uint32>(_mixer.sampleRate() * 0.08) * sizeof(float);
  while (SDL_GetQueuedAudioSize(_device) < target) {
    _mixer.Render(block, kBlock);
    SDL_QueueAudio(_device, block, sizeof block);
  }
}

}  // namespace Pelmora::Render

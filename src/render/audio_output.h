#pragma once
// The sound device, fed from our mixer with the game's synthesised clips. A machine without a
// sound device (or an SDL without audio) plays silently, saying so in one log line.

#include <cstdint>
#include <future>
#include <vector>

#include "render/audio_clips.h"
#include "render/audio_mixer.h"
#include "render/window_options.h"

namespace Pelmora::Platform {
class Scene;
}

namespace Pelmora::Render {

class AudioOutput {
 public:
  // Opens the default device, mono float at the mixer's rate; --disable-sound and
  // --disable-music of `options` mute their kind in the mixer. The clips are synthesised on a
  // thread of their own and reach the mixer at the first Pump after they are done (a source
  // that starts before that plays from its place then); with both kinds muted, never.
  explicit AudioOutput(const WindowOptions& options);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Whether a device plays; false when silent.
  bool open() const { return _device != 0; }
  const AudioMixer& mixer() const { return _mixer; }

  // Follows the scenes' audio sources and keeps about 80 ms of sound queued (without a device
  // the voices still advance, so one-shots end as their sources do).
  void Pump(const std::vector<const Platform::Scene*>& scenes);

 private:
  AudioMixer _mixer;
  uint32_t _device = 0;                        // SDL's device id; 0 when silent
  std::future<std::vector<SynthClip>> _clips;  // being synthesised; invalid once taken or never
};

}  // namespace Pelmora::Render

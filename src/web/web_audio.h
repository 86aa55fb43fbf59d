#pragma once
// The browser's sound: our mixer's output streamed into one OpenAL source, which emscripten
// plays through Web Audio. Browsers start audio only after a user gesture; emscripten's OpenAL
// resumes its context at the first tap or key, so nothing is heard before it, as players expect.

#include <cstdint>
#include <vector>

#include "render/audio_mixer.h"

namespace Pelmora::Platform {
class Scene;
}

namespace Pelmora::Web {

class WebAudio {
 public:
  // Opens the default device and one streaming source; without one, plays silently (one log
  // line), and the voices still advance so one-shots end as their sources do.
  WebAudio();
  ~WebAudio();
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  // Follows the scenes' audio sources and keeps about 100 ms of sound queued.
  void Pump(const std::vector<const Platform::Scene*>& scenes);

 private:
  // Moves the buffers the source has played back to the free list.
  void TakeBackPlayed();

  Render::AudioMixer _mixer;
  void* _device = nullptr;   // ALCdevice; null when silent
  void* _context = nullptr;  // ALCcontext
  unsigned _source = 0;
  std::vector<unsigned> _free;  // buffers not queued
  std::vector<float> _block;
  std::vector<int16_t> _pcm;
};

}  // namespace Pelmora::Web

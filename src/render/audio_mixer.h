#pragma once
// Our own mixer: the scene's playing audio sources summed into one mono stream. It only reads
// the sources; the window pushes its output to the sound device, tests read it directly.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/object.h"

namespace Pelmora::Platform {
class AudioSource;
class Scene;
}  // namespace Pelmora::Platform

namespace Pelmora::Render {

class AudioMixer {
 public:
  // Frames (samples) per second of the output; 48000.
  explicit AudioMixer(int sampleRate = 48000);

  // Effects are the one-shot sources, music the looping ones (as the sound manager plays them).
  bool soundEnabled = true;  // false mutes effects for this run only; true
  bool musicEnabled = true;  // false mutes music for this run only; true
  // Most sources heard at once; the lowest priority values win; 32.
  size_t maxVoices = 32;

  int sampleRate() const { return _sampleRate; }
  // Samples of a clip, known by the AudioClip's name; replaces one of the same name.
  void AddClip(const std::string& name, std::vector<float> samples);
  // The samples of a clip, or null.
  const std::vector<float>* FindClip(const std::string& name) const;

  // Follows the sources: starts a voice for each that began playing (from its play position),
  // restarts one played again, holds one paused, drops the destroyed, disabled and finished.
  void Sync(const std::vector<Platform::AudioSource*>& sources);
  // Every enabled AudioSource of an active object of the scenes, in scene order.
  static std::vector<Platform::AudioSource*> SourcesOf(const std::vector<const Platform::Scene*>& scenes);

  // Mixes the next `frames` samples into `out` (overwritten), each clamped to -1..1, and
  // advances the voices.
  void Render(float* out, size_t frames);
  // Voices that still sound or are held (paused).
  size_t voiceCount() const;

 private:
  struct Voice {
    Platform::Ref<Platform::AudioSource> source;
    const std::vector<float>* samples = nullptr;
    size_t position = 0;  // next sample
    int playCount = 0;    // the source's play count when this voice started
    float gain = 0;       // volume with the switches applied, refreshed by Sync
    bool loop = false;
    bool running = false;  // the source is playing (not paused)
    bool finished = false;
  };

  int _sampleRate;
  std::unordered_map<std::string, std::vector<float>> _clips;
  std::vector<Voice> _voices;
};

}  // namespace Pelmora::Render

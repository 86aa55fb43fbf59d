/*
 * Turns the scenes' audio sources into one mono stream in two steps: Sync matches the voice list
 * to the sources, then Render sums the voices and moves them on. Clips are kept in a map by name
 * and voices point into it, so a source stays voiceless until its clip has been added. Render asks
 * the sources nothing: gain, loop and running are what the last Sync copied.
 */
#include "render/audio_mixer.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/fx/audio.h"

namespace Pelmora::Render {

using Platform::AudioSource;

AudioMixer::AudioMixer(int sampleRate) : _sampleRate(sampleRate) {}

// Voices keep the address of the map's vector. It survives both later insertions and a
// replacement, which assigns into the same vector.
void AudioMixer::AddClip(const std::string& name, std::vector<float> samples) { _clips[name] = std::move(samples); }

const std::vector<float>* AudioMixer::FindClip(const std::string& name) const {
  auto it = _clips.find(name);
  return it == _clips.end() ? nullptr : &it->second;
}

std::vector<AudioSource*> AudioMixer::SourcesOf(const std::vector<const Platform::Scene*>& scenes) {
  std::vector<AudioSource*> out;
  for (const Platform::Scene* scene : scenes) {
    if (!scene) continue;
    for (const auto& object : scene->objects()) {
      if (!object->activeInHierarchy() || object->destroyPending()) continue;
      for (AudioSource* s : object->GetComponents<AudioSource>()) {
        if (s->enabled()) out.push_back(s);
      }
    }
  }
  return out;
}

void AudioMixer::Sync(const std::vector<AudioSource*>& sources) {
  // Drop voices whose source is gone, switched off or no longer listed, and finished one-shots
  // whose source has stopped too. A finished voice of a source that still counts as playing
  // stays (silent), or the next Sync would start the clip over.
  std::erase_if(_voices, [&](const Voice& v) {
    AudioSource* s = v.source.Get();
    return !s || !s->isActiveAndEnabled() || (v.finished && !s->isPlaying()) ||
           std::find(sources.begin(), sources.end(), s) == sources.end();
  });
  for (AudioSource* s : sources) {
    const Platform::AudioClip* clip = s->clip.Get();
    const std::vector<float>* samples = clip ? FindClip(clip->name()) : nullptr;
    auto it = std::find_if(_voices.begin(), _voices.end(), [&](const Voice& v) { return v.source.Get() == s; });
    // A new play count means the source was played again, and another samples pointer means its
    // clip changed; either way the old voice goes.
    bool restarted = it != _voices.end() && (it->playCount != s->playCount() || it->samples != samples);
    if (restarted) {
      _voices.erase(it);
      it = _voices.end();
    }
    if (it == _voices.end()) {
      if (!samples || samples->empty() || !s->isPlaying()) continue;
      Voice v;
      v.source = s;
      v.samples = samples;
      v.playCount = s->playCount();
      // At 48000 Hz a source 0.5 s into its clip starts at sample 24000. The cap keeps a late
      // start on the last sample; it relies on the empty check above, as size() - 1 would wrap.
      v.position = std::min(samples->size() - 1, static_cast<size_t>(s->time() * static_cast<float>(_sampleRate)));
      _voices.push_back(std::move(v));
      it = _voices.end() - 1;
    }
    if (it->finished) continue;
    it->loop = s->loop;
    it->running = s->isPlaying();
    bool on = s->loop ? musicEnabled : soundEnabled;
    // Muting only zeroes the gain. The voice keeps advancing, so unmuting picks up in place.
    it->gain = on ? std::clamp(s->volume, 0.0f, 1.0f) : 0.0f;
  }
  if (_voices.size() > maxVoices) {
    // The sort may dereference every source because the erase above dropped the dead ones. A voice
    // cut here is made again by the next Sync, from its source's current time, if that still
    // plays.
    std::stable_sort(_voices.begin(), _voices.end(),
                     [](const Voice& a, const Voice& b) { return a.source->priority < b.source->priority; });
    _voices.resize(maxVoices);
  }
}

size_t AudioMixer::voiceCount() const {
  return static_cast<size_t>(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return !v.finished; }));
}

void AudioMixer::Render(float* out, size_t frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : _voices) {
    if (!v.running || v.finished) continue;
    const std::vector<float>& s = *v.samples;
    for (size_t i = 0; i < frames; ++i) {
      // Tested before the read, so a one-shot of 2880 samples in blocks of 1024 finishes 832
      // samples into the third block and leaves the rest untouched.
      if (v.position >= s.size()) {
        if (!v.loop) {
          v.finished = true;
          break;
        }
        v.position = 0;
      }
      out[i] += s[v.position++] * v.gain;
    }
  }
  for (size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace Pelmora::Render

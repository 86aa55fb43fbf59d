#include "platform/fx/audio.h"

#include <cmath>

#include "platform/math/vector.h"
#include "platform/time/time.h"

namespace Pelmora::Platform {

AudioClip::AudioClip(std::string name, float lengthSeconds) : _length(lengthSeconds) { setName(std::move(name)); }

void AudioSource::Play() {
  if (!clip) return;
  _playing = true;
  _paused = false;
  _time = 0;
}

void AudioSource::Pause() {
  if (_playing) _paused = true;
}

void AudioSource::UnPause() { _paused = false; }

void AudioSource::Stop() {
  _playing = false;
  _paused = false;
  _time = 0;
}

float AudioSource::effectiveVolume() const { return Mathf::Clamp01(volume); }

void AudioSource::Update() {
  if (!isPlaying()) return;
  if (!clip) {
    Stop();
    return;
  }
  _time += Time::unscaledDeltaTime();
  const double length = clip->length();
  if (_time < length) return;
  if (loop && length > 0) {
    _time = std::fmod(_time, length);
  } else {
    Stop();
  }
}

void AudioSource::DeclareFields(FieldVisitor& fields) {
  fields("clip", clip);
  fields("volume", volume);
  fields("loop", loop);
  fields("priority", priority);
}

}  // namespace Pelmora::Platform

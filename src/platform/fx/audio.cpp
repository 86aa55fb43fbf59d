/*
 * Derives playback from the real-time clock instead of counting frames. Play and UnPause stamp the
 * clock, Pause banks the seconds played, and Elapsed joins the two for isPlaying and time.
 */
#include "platform/fx/audio.h"

#include <cmath>

#include "platform/time/time.h"

namespace Pelmora::Platform {

AudioClip::AudioClip(std::string name, float length_) : length(length_) { _name = std::move(name); }

void AudioSource::Play() {
  _playing = true;
  _paused = false;
  ++_playCount;
  _startedAt = Time::unscaledTime();
  _playedBefore = 0;
}

void AudioSource::Stop() {
  _playing = false;
  _paused = false;
  _playedBefore = 0;
}

void AudioSource::Pause() {
  if (!_playing || _paused) return;
  // Must come before _paused is set, because a paused Elapsed returns the old bank.
  _playedBefore = Elapsed();
  _paused = true;
}

void AudioSource::UnPause() {
  if (!_playing || !_paused) return;
  _paused = false;
  _startedAt = Time::unscaledTime();
}

double AudioSource::Elapsed() const {
  if (!_playing) return 0;
  if (_paused) return _playedBefore;
  // Paused after 2 s and resumed 5 s ago, this gives 2 + 5 = 7; the pause itself is left out.
  return _playedBefore + (Time::unscaledTime() - _startedAt);
}

// A one-shot's end is worked out here on each call, while _playing stays true until Stop. A
// looping source counts as playing even without a clip.
bool AudioSource::isPlaying() const {
  if (!_playing || _paused) return false;
  if (loop) return true;
  const AudioClip* c = clip.Get();
  return c && Elapsed() < c->length;
}

float AudioSource::time() const {
  const AudioClip* c = clip.Get();
  double t = Elapsed();
  if (!c || c->length <= 0) return 0;
  if (loop) return static_cast<float>(std::fmod(t, static_cast<double>(c->length)));
  return static_cast<float>(t < c->length ? t : c->length);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::DeclareFields(FieldVisitor& fields) {
  fields("clip", clip);
  fields("volume", volume);
  fields("loop", loop);
  fields("priority", priority);
  fields("playOnAwake", playOnAwake);
}

}  // namespace Pelmora::Platform

#pragma once
// Sound models: a clip (a named piece of sound of known length) and the source that plays it.
// The window's mixer turns playing sources into sound; headless runs only keep their state
// (a one-shot source stops playing once its clip's length of real time has passed).

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace Pelmora::Platform {

// A piece of sound, known by name; the front end holds the samples.
class AudioClip : public Object {
 public:
  explicit AudioClip(std::string name = "", float length = 0);
  float length = 0;  // seconds; 0
};

class AudioSource : public Component {
 public:
  Ref<AudioClip> clip;       // what it plays; none
  float volume = 1;          // 0..1; 1
  bool loop = false;         // starts over at the clip's end; false
  int32_t priority = 128;    // 0 (highest) .. 256; 128
  bool playOnAwake = false;  // starts when its object first becomes active; false

  // Plays the clip from its start.
  void Play();
  // Stops and rewinds.
  void Stop();
  // Holds the play position until UnPause.
  void Pause();
  void UnPause();
  // Playing and not paused: a one-shot clip stops by itself at its end.
  bool isPlaying() const;
  // Seconds into the clip (wrapped for a looping clip).
  float time() const;
  // Times Play has been called; lets a mixer tell a restart from a source that keeps playing.
  int playCount() const { return _playCount; }

  void DeclareFields(FieldVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  // Real seconds played so far.
  double Elapsed() const;

  bool _playing = false;
  bool _paused = false;
  int _playCount = 0;
  double _startedAt = 0;     // unscaled time of the last Play or UnPause
  double _playedBefore = 0;  // seconds played before the last UnPause
};

}  // namespace Pelmora::Platform

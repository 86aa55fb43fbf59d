#pragma once
// Sound: clips and the sources that play them. The samples are the window's business; the
// engine keeps what the game can see of a source (playing, paused, its position in the clip),
// so a headless run ends a one-shot sound when its clip's length has passed, as a window would.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace Pelmora::Platform {

// A piece of sound or music, named after its file.
class AudioClip : public Object {
 public:
  explicit AudioClip(std::string name = "", float lengthSeconds = 0);

  // Seconds; 0.
  float length() const { return _length; }

 private:
  float _length;
};

class AudioSource : public Component {
 public:
  Ref<AudioClip> clip;  // what Play plays; none
  float volume = 1;     // 0..1 (values outside are taken as the nearer end); 1
  bool loop = false;    // start again at the clip's end instead of stopping; false
  int32_t priority = 128;  // 0 (highest) .. 256 (lowest), who is cut first when voices run out; 128

  // Plays the clip from its start; nothing without a clip.
  void Play();
  // Holds the clip where it is; isPlaying turns false.
  void Pause();
  // Goes on from where Pause held it; nothing when it is not paused.
  void UnPause();
  // Ends the clip and forgets its position.
  void Stop();
  // Sounding now: played, not paused, not stopped and (unless looping) not past its end.
  bool isPlaying() const { return _playing && !_paused; }
  // Held by Pause.
  bool isPaused() const { return _playing && _paused; }
  // Seconds into the clip; 0 when stopped.
  float time() const { return static_cast<float>(_time); }
  // 0..1, the volume actually applied.
  float effectiveVolume() const;

  void DeclareFields(FieldVisitor& fields) override;

 protected:
  // Advances the position by the frame's unscaled time and ends a one-shot clip at its length.
  void Update() override;

 private:
  bool _playing = false;
  bool _paused = false;
  double _time = 0;  // seconds into the clip
};

}  // namespace Pelmora::Platform

#pragma once
// SoundManager: plays sounds and music on audio sources made on demand, each under an audio code
// handed back to the caller, and follows two saved switches ("Sound", "Music"). Ended clips are
// cleaned up each time a new clip starts. A plain singleton: a scene load ends it with its
// sources, and the next scene's manager counts codes from 1 again.

#include <cstdint>
#include <map>
#include <optional>

#include "core/savable_value.h"
#include "core/singleton.h"
#include "platform/fx/audio.h"

namespace Pelmora::Managers {

class SoundManager : public HCPelmoraCore::Singleton<SoundManager> {
 public:
  // One started clip.
  struct AudioSourceData {
    Platform::Ref<Platform::AudioSource> Source;  // on its own object under the manager
    int32_t AudioCode = 0;                        // its key in sourceMedia
    float RequestedVolume = 0;                    // the caller's volume clamped to 0..1
    bool IsMusic = false;                         // started by PlayMusic
    bool IsOnPause = false;                       // held by PausePlayingClip
  };

  // The sound switch; key "Sound", default true. Made when created.
  std::optional<HCPelmoraCore::SavableValue<bool>> isSoundEnable;
  // The music switch; key "Music", default true. Made when created.
  std::optional<HCPelmoraCore::SavableValue<bool>> isMusicEnable;

  bool SoundEnable() const { return isSoundEnable->Value(); }
  // A new value sets every sound's volume (its requested one, or 0) and is saved; the current
  // value again changes and writes nothing.
  void SetSoundEnable(bool value);
  bool MusicEnable() const { return isMusicEnable->Value(); }
  // As SetSoundEnable, for the music.
  void SetMusicEnable(bool value);

  // Starts `clip` looping at `volume` (clamped to 0..1; 0 while the music is off) and returns
  // its audio code.
  int32_t PlayMusic(Platform::AudioClip* clip, float volume);
  // Starts `clip` once at `volume` (clamped to 0..1; 0 while the sound is off) and returns its
  // audio code.
  int32_t PlaySound(Platform::AudioClip* clip, float volume);
  // Stops the clip and removes its object; an unknown code is ignored.
  void StopPlayingClip(int32_t audioCode);
  // Holds the clip; it stays in the table. An unknown code is ignored.
  void PausePlayingClip(int32_t audioCode);
  // Resumes a held clip. An unknown code is ignored.
  void UnpausePlayingClip(int32_t audioCode);
  // Whether the clip of `audioCode` is sounding; false for an unknown code.
  bool IsClipPlaying(int32_t audioCode) const;

  // The live clips by audio code.
  const std::map<int32_t, AudioSourceData>& sourceMedia() const { return _sourceMedia; }
  // The last code handed out; 0 before the first.
  int32_t audioCodeIndex() const { return _audioCodeIndex; }

 protected:
  void Awake() override;

 private:
  int32_t Play(Platform::AudioClip* clip, float volume, bool isMusic);
  // Removes every entry that is neither playing nor paused, with its object.
  void ScanForEndedSounds();
  // The volume of every music (or sound) entry for the switch turned to `on`.
  void ApplySwitch(bool isMusic, bool on);

  std::map<int32_t, AudioSourceData> _sourceMedia;
  int32_t _audioCodeIndex = 0;
};

}  // namespace Pelmora::Managers

/*
 * Keeps a table from audio code to audio source, with a separate object for each started clip.
 * PlayMusic and PlaySound both go through Play, which first clears out ended entries. The switches
 * mute by setting volumes to 0 and leave the clips running, so switching back on brings a clip
 * back wherever it has got to. Awake has to run before a switch is read or a clip started, since
 * the switches are optionals read without a check.
 */
#include "shell/sound_manager.h"

#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/math/vector.h"

namespace Pelmora::Managers {

using Platform::AudioClip;
using Platform::AudioSource;

void SoundManager::Awake() {
  Singleton<SoundManager>::Awake();
  isSoundEnable.emplace("Sound", true);
  isMusicEnable.emplace("Music", true);
}

// RequestedVolume is left alone, so a clip started at 0.6 drops to 0 and later returns to 0.6.
// Paused clips are adjusted too.
void SoundManager::ApplySwitch(bool isMusic, bool on) {
  for (auto& [code, data] : _sourceMedia) {
    if (data.IsMusic == isMusic && data.Source) data.Source->volume = on ? data.RequestedVolume : 0.0f;
  }
}

void SoundManager::SetSoundEnable(bool value) {
  if (value == isSoundEnable->Value()) return;
  ApplySwitch(false, value);
  isSoundEnable->SetValue(value);
}

void SoundManager::SetMusicEnable(bool value) {
  if (value == isMusicEnable->Value()) return;
  ApplySwitch(true, value);
  isMusicEnable->SetValue(value);
}

int32_t SoundManager::PlayMusic(AudioClip* clip, float volume) { return Play(clip, volume, true); }

int32_t SoundManager::PlaySound(AudioClip* clip, float volume) { return Play(clip, volume, false); }

int32_t SoundManager::Play(AudioClip* clip, float volume, bool isMusic) {
  volume = Platform::Mathf::Clamp01(volume);
  // Scanning before the new entry exists means this clip cannot be mistaken for an ended one here.
  ScanForEndedSounds();
  const int32_t code = ++_audioCodeIndex;
  Platform::GameObject* holder = gameObject()->scene()->CreateGameObject(clip ? clip->name() : "", transform());
  AudioSource* source = holder->AddComponent<AudioSource>();
  source->clip = clip;
  source->loop = isMusic;
  source->priority = 0;
  AudioSourceData data{source, code, volume, isMusic, false};
  // A muted clip still starts and gets its code, so it can be heard if the switch is turned on
  // before it ends.
  const bool on = isMusic ? MusicEnable() : SoundEnable();
  source->volume = on ? volume : 0.0f;
  source->Play();
  _sourceMedia.emplace(code, data);
  return code;
}

void SoundManager::StopPlayingClip(int32_t audioCode) {
  auto it = _sourceMedia.find(audioCode);
  if (it == _sourceMedia.end()) return;
  // Copied out first, because erasing the entry destroys the reference it holds.
  Platform::Ref<AudioSource> source = it->second.Source;
  _sourceMedia.erase(it);
  if (!source) return;
  source->Stop();
  Platform::Destroy(source->gameObject());
}

void SoundManager::PausePlayingClip(int32_t audioCode) {
  auto it = _sourceMedia.find(audioCode);
  if (it == _sourceMedia.end()) return;
  if (it->second.Source) it->second.Source->Pause();
  // This flag keeps ScanForEndedSounds from removing a paused clip, which it would otherwise judge
  // by isPlaying alone.
  it->second.IsOnPause = true;
}

void SoundManager::UnpausePlayingClip(int32_t audioCode) {
  auto it = _sourceMedia.find(audioCode);
  if (it == _sourceMedia.end()) return;
  if (it->second.Source) it->second.Source->UnPause();
  it->second.IsOnPause = false;
}

bool SoundManager::IsClipPlaying(int32_t audioCode) const {
  auto it = _sourceMedia.find(audioCode);
  return it != _sourceMedia.end() && it->second.Source && it->second.Source->isPlaying();
}

void SoundManager::ScanForEndedSounds() {
  // Collected first, removed after: the table is not changed while it is walked.
  std::vector<int32_t> ended;
  for (const auto& [code, data] : _sourceMedia) {
    // An unpaused entry whose source is already gone counts as ended too, so its code does not
    // linger in the table.
    if (!data.IsOnPause && !(data.Source && data.Source->isPlaying())) ended.push_back(code);
  }
  for (int32_t code : ended) {
    auto it = _sourceMedia.find(code);
    if (it->second.Source) Platform::Destroy(it->second.Source->gameObject());
    _sourceMedia.erase(it);
  }
}

}  // namespace Pelmora::Managers

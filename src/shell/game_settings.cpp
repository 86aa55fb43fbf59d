/*
 * Keeps two layers of settings: the saved values and this run's overrides, which win wherever they
 * are set. Awake reads the saved layer, then lays the pending overrides on top. Each setter drops
 * its own override, stores the value and ends in Apply, which pushes the values in force to the
 * money texts and the screen and raises OnSettingsChanged. Sound and music have no saved copy
 * here; they are read from and written to the sound manager.
 */
#include "shell/game_settings.h"

#include <algorithm>

#include "economy/progress.h"
#include "hud/money_counter.h"
#include "platform/engine/engine.h"
#include "platform/engine/fields.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/screen.h"
#include "shell/sound_manager.h"

namespace Pelmora::Managers {

using HCPelmoraCore::MoneyText;
using HCPelmoraCore::NumberNotation;
using Platform::PrefsStore;

namespace {

int ClampScale(int percent) { return std::clamp(percent, GameSettings::kMinHudScale, GameSettings::kMaxHudScale); }

// A stored 0 or 1; empty when absent or anything else.
std::optional<bool> StoredSwitch(const char* key) {
  if (!PrefsStore::HasKey(key)) return std::nullopt;
  int32_t v = PrefsStore::GetInt(key, -1);
  // Anything but 0 or 1, such as 2, counts as absent, so the caller's default applies.
  if (v != 0 && v != 1) return std::nullopt;
  return v == 1;
}

void SaveInt(const char* key, int32_t value) {
  PrefsStore::SetInt(key, value);
  Progress::Commit();
}

}  // namespace

// The pending overrides are static and outlive every component; without this hook they would carry
// over into the next start of the engine in the same process.
const bool GameSettings::_resetRegistered = Platform::Engine::AddResetHook([] { _nextRun = {}; });

bool GameSettings::sound() const {
  if (_run.sound) return *_run.sound;
  SoundManager* s = soundManager.Get();
  return s ? s->SoundEnable() : true;
}

bool GameSettings::music() const {
  if (_run.music) return *_run.music;
  SoundManager* s = soundManager.Get();
  return s ? s->MusicEnable() : true;
}

void GameSettings::Awake() {
  // An unknown number leaves the member's default in place and the stored value untouched.
  if (PrefsStore::HasKey(kNotationKey)) {
    if (auto n = HCPelmoraCore::NotationFromInt(PrefsStore::GetInt(kNotationKey, -1))) _notation = *n;
  }
  if (PrefsStore::HasKey(kHudScaleKey)) {
    int32_t v = PrefsStore::GetInt(kHudScaleKey, 0);
    if (v >= kMinHudScale && v <= kMaxHudScale) _hudScale = v;
  }
  _highContrast = StoredSwitch(kHighContrastKey).value_or(false);
  _reducedMotion = StoredSwitch(kReducedMotionKey).value_or(false);
  // Needed even when there are no overrides: this call is what runs Apply for the saved values
  // just read.
  ApplyRunOverrides(_nextRun);
}

void GameSettings::Apply() {
  // Compared before setNotation, since afterwards the two would always be equal and the money text
  // would keep its old notation.
  bool notationChanged = MoneyText::notation() != notation();
  MoneyText::setNotation(notation());
  // The same money again: its text and the HUD's prices are written in the new notation.
  if (MoneyCounter* counter = moneyCounter.Get(); counter && notationChanged) counter->setMoney(counter->Money());
  // Percent becomes a factor: 125 is passed as 1.25.
  Platform::Screen::SetPreferences({static_cast<float>(hudScale()) / 100.0f, highContrast(), reducedMotion()});
  OnSettingsChanged.Raise();
}

void GameSettings::SetSound(bool on) {
  // Dropped before Apply, because sound() prefers the override and would go on reporting it.
  // Without a sound manager nothing is stored, and sound() then reads true.
  _run.sound.reset();
  if (SoundManager* s = soundManager.Get()) {
    s->SetSoundEnable(on);
    Progress::Commit();
  }
  Apply();
}

void GameSettings::SetMusic(bool on) {
  _run.music.reset();
  if (SoundManager* s = soundManager.Get()) {
    s->SetMusicEnable(on);
    Progress::Commit();
  }
  Apply();
}

void GameSettings::SetNotation(NumberNotation notation) {
  _run.notation.reset();
  _notation = notation;
  SaveInt(kNotationKey, static_cast<int32_t>(notation));
  Apply();
}

void GameSettings::SetHudScale(int percent) {
  _run.hudScale.reset();
  _hudScale = ClampScale(percent);
  SaveInt(kHudScaleKey, _hudScale);
  Apply();
}

void GameSettings::SetHighContrast(bool on) {
  _run.highContrast.reset();
  _highContrast = on;
  SaveInt(kHighContrastKey, on ? 1 : 0);
  Apply();
}

void GameSettings::SetReducedMotion(bool on) {
  _run.reducedMotion.reset();
  _reducedMotion = on;
  SaveInt(kReducedMotionKey, on ? 1 : 0);
  Apply();
}

// Steps from the notation in force, not the saved one: with short saved and scientific (1) as the
// override, the press saves engineering (2). From 2 the remainder wraps to 0.
void GameSettings::NextNotation() { SetNotation(static_cast<NumberNotation>((static_cast<int>(notation()) + 1) % 3)); }

void GameSettings::StepHudScale(int direction) {
  int now = hudScale();
  // From a scale between the steps, the first step goes to the neighbouring step.
  int below = now - (now - kMinHudScale) % kHudScaleStep;
  // At 110, below is 100, so up gives 125 and down gives 100. At 100, already on a step, down
  // gives 75. At the ends the sum overshoots (150 to 175, 75 to 50) and SetHudScale clamps it
  // back.
  int next = direction > 0 ? below + kHudScaleStep : (below == now ? now - kHudScaleStep : below);
  SetHudScale(next);
}

void GameSettings::ApplyRunOverrides(const SettingsOverrides& overrides) {
  _run = overrides;
  // Clamped here because hudScale() returns the override as it is.
  if (_run.hudScale) _run.hudScale = ClampScale(*_run.hudScale);
  Apply();
}

void GameSettings::DeclareFields(Platform::FieldVisitor& fields) {
  fields("soundManager", soundManager);
  fields("moneyCounter", moneyCounter);
}

}  // namespace Pelmora::Managers

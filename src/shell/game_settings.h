#pragma once
// GameSettings: the player's settings, each saved the moment it changes and read when the game
// is created: sound and music (the sound manager's own saved switches), the number notation of
// the money texts, the HUD's size, a high-contrast HUD and reduced motion. The command line can
// set any of them for one run; the saved value then stays as it was, until the player changes
// that setting in the game, which saves it and ends the run's override.

#include <cstdint>
#include <optional>

#include "core/number_notation.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

class MoneyCounter;

namespace Pelmora::Managers {

class SoundManager;

// Persistent keys of the settings that the sound manager does not keep.
inline constexpr const char* kNotationKey = "NUMBER_NOTATION";      // 0 short, 1 scientific, 2 engineering
inline constexpr const char* kHudScaleKey = "HUD_SCALE";            // percent, 75..150
inline constexpr const char* kHighContrastKey = "HIGH_CONTRAST";    // 0 or 1
inline constexpr const char* kReducedMotionKey = "REDUCED_MOTION";  // 0 or 1

// Settings for this run only; an empty one keeps the saved value.
struct SettingsOverrides {
  std::optional<bool> sound;
  std::optional<bool> music;
  std::optional<HCPelmoraCore::NumberNotation> notation;
  std::optional<int> hudScale;  // percent, 75..150
  std::optional<bool> highContrast;
  std::optional<bool> reducedMotion;
};

class GameSettings : public Platform::Component {
 public:
  static constexpr int kMinHudScale = 75;   // percent
  static constexpr int kMaxHudScale = 150;  // percent
  static constexpr int kHudScaleStep = 25;  // percent, one press of the screen's - or +

  // The sound and music switches; may be absent (both then read as on and cannot change).
  Platform::Ref<SoundManager> soundManager;  // designer-set
  // Its texts (and the prices, which follow it) are written anew when the notation changes;
  // may be absent.
  Platform::Ref<MoneyCounter> moneyCounter;  // designer-set

  // Raised after any setting changed (the player's change or the run's overrides).
  Platform::Event<> OnSettingsChanged;

  // The values in force now (the run's override where there is one).
  bool sound() const;
  bool music() const;
  HCPelmoraCore::NumberNotation notation() const { return _run.notation.value_or(_notation); }
  int hudScale() const { return _run.hudScale.value_or(_hudScale); }  // percent
  bool highContrast() const { return _run.highContrast.value_or(_highContrast); }
  bool reducedMotion() const { return _run.reducedMotion.value_or(_reducedMotion); }

  // The player's changes: each applied, saved at once (one store commit) and the run's override
  // of that setting dropped. A HUD scale is clamped to 75..150.
  void SetSound(bool on);
  void SetMusic(bool on);
  void SetNotation(HCPelmoraCore::NumberNotation notation);
  void SetHudScale(int percent);
  void SetHighContrast(bool on);
  void SetReducedMotion(bool on);
  // The next notation (short, scientific, engineering, short...).
  void NextNotation();
  // One step of the HUD scale up (+1) or down (-1), within 75..150.
  void StepHudScale(int direction);

  // Settings for this run only, over the saved ones; nothing is written. A HUD scale outside
  // 75..150 is clamped.
  void ApplyRunOverrides(const SettingsOverrides& overrides);
  // The run's settings for every GameSettings created from now on (the game's scene loads
  // after the loading scene); none after the engine's Reset.
  static void UseRunOverrides(const SettingsOverrides& overrides) { _nextRun = overrides; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Reads the saved settings (a stored value out of range counts as absent and is left alone)
  // and applies them to the money texts and the screen.
  void Awake() override;

 private:
  // Puts the values in force into the money texts and the screen's preferences, then notifies.
  void Apply();

  HCPelmoraCore::NumberNotation _notation = HCPelmoraCore::NumberNotation::Short;
  int _hudScale = 100;
  bool _highContrast = false;
  bool _reducedMotion = false;
  SettingsOverrides _run;
  static inline SettingsOverrides _nextRun;
  static const bool _resetRegistered;
};

}  // namespace Pelmora::Managers

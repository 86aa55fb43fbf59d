#pragma once
// The process-wide speed factor. Everything that advances by time multiplies its frame time by
// it; only the speed boost control sets it. It is not saved: every run starts at 1.

#include "platform/engine/event.h"
#include "platform/time/time.h"

class GlobalSpeedController {
 public:
  GlobalSpeedController() = delete;

  // Raised by every ChangeSpeed, with true when the new factor differs from 1.
  static Pelmora::Platform::Event<bool>& OnSpeedChanged();
  // True exactly when the last ChangeSpeed set a factor other than 1; false initially.
  static inline bool IsSpeedChanged = false;

  // The current factor; 1 initially.
  static float SpeedModifier() { return _speedModifier; }
  // Seconds: the factor times the frame's delta time.
  static float ModifiedDeltaTime() { return _speedModifier * Pelmora::Platform::Time::deltaTime(); }
  // Seconds: the factor times the fixed delta time.
  static float ModifiedFixedDeltaTime() { return _speedModifier * Pelmora::Platform::Time::fixedDeltaTime(); }

  // Sets the factor (no clamping), then the flag, then raises OnSpeedChanged, every call.
  static void ChangeSpeed(float speed);

 private:
  static inline float _speedModifier = 1.0f;
  // Registers, when the program starts, the engine reset hook that puts the factor back to 1,
  // the flag off and drops every listener.
  static const bool _resetRegistered;
};

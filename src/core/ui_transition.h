#pragma once
// The show/hide transition that UIHider and UIScaler share: a progress from 0 (fully shown) to
// 1 (fully hidden), held back during the first showDelay seconds of the element's life.

namespace Pelmora::HCPelmoraCore {

// The frame time a widget animates by: the unscaled frame time when `useUnscaledTime`, else the
// ordinary one. Never the game's speed factor.
float WidgetDeltaTime(bool useUnscaledTime);

struct UITransition {
  float progress = 0;       // 0 = fully shown, 1 = fully hidden; 0
  float delayTimer = 0;     // seconds of scaled time counted since creation; 0
  float speed = 0;          // progress per second

  // Progress per second for a full transition of `seconds`: 1 / seconds, or the largest float
  // for no positive duration (an instant transition).
  static float SpeedFor(float seconds);

  // One frame of the transition toward `hidden`: the delay timer counts the scaled frame time,
  // and once past `showDelay` the progress moves by `dt` x speed. Returns whether the element is
  // to apply its progress this frame.
  bool Step(bool hidden, float showDelay, float dt);
};

}  // namespace Pelmora::HCPelmoraCore

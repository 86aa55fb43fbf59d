#include "core/ui_transition.h"

#include <algorithm>
#include <limits>

#include "platform/time/time.h"

namespace Pelmora::HCPelmoraCore {

float WidgetDeltaTime(bool useUnscaledTime) {
  return useUnscaledTime ? Platform::Time::unscaledDeltaTime() : Platform::Time::deltaTime();
}

float UITransition::SpeedFor(float seconds) {
  return seconds > 0 ? 1.0f / seconds : std::numeric_limits<float>::max();
}

bool UITransition::Step(bool hidden, float showDelay, float dt) {
  if (hidden ? progress > 1 : progress < 0) return false;
  // Always the scaled frame time, whichever clock the element animates by.
  delayTimer += Platform::Time::deltaTime();
  if (delayTimer <= showDelay) return false;
  progress = hidden ? std::min(progress + dt * speed, 1.0f) : std::max(progress - dt * speed, 0.0f);
  return true;
}

}  // namespace Pelmora::HCPelmoraCore

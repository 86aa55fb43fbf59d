/*
 * The factor and flag are stored before the event is raised, so listeners reading them back see
 * the new values; an engine reset clears the listeners first and restores both silently.
 */
#include "effects/global_speed_controller.h"

#include "platform/engine/engine.h"

using Pelmora::Platform::Engine;
using Pelmora::Platform::Event;

Event<bool>& GlobalSpeedController::OnSpeedChanged() {
  static Event<bool> event;
  return event;
}

const bool GlobalSpeedController::_resetRegistered = Engine::AddResetHook([] {
  OnSpeedChanged().Clear();
  _speedModifier = 1.0f;
  IsSpeedChanged = false;
});

void GlobalSpeedController::ChangeSpeed(float speed) {
  _speedModifier = speed;
  IsSpeedChanged = speed != 1.0f;
  Event<bool>& event = OnSpeedChanged();
  if (!event.Empty()) event.Raise(IsSpeedChanged);
}

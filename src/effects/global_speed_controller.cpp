#include "effects/global_speed_controller.h"

#include "platform/engine/scene_manager.h"

using Pelmora::Platform::Event;
using Pelmora::Platform::SceneManager;

Event<bool>& GlobalSpeedController::OnSpeedChanged() {
  static Event<bool> event;
  static const bool hooked = (SceneManager::AddResetHook([] {
                                event.Clear();
                                _speedModifier = 1.0f;
                                IsSpeedChanged = false;
                              }),
                              true);
  (void)hooked;
  return event;
}

void GlobalSpeedController::ChangeSpeed(float speed) {
  _speedModifier = speed;
  IsSpeedChanged = speed != 1.0f;
  Event<bool>& event = OnSpeedChanged();
  if (!event.Empty()) event.Raise(IsSpeedChanged);
}

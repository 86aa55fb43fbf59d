/*
 * Passes a raised event on to the listeners registered with it. A GameEventListener registers
 * itself in OnEnable and leaves in OnDisable; in between, Raise calls its OnEventRaised, which
 * invokes its Response.
 */
#include "core/game_event.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/game_object.h"

namespace Pelmora::HCPelmoraCore::Runtime {

bool GameEvent::IsRegistered(const GameEventListener* listener) const {
  return std::any_of(_eventListeners.begin(), _eventListeners.end(),
                     [listener](const Platform::Ref<GameEventListener>& l) { return l.Get() == listener; });
}

void GameEvent::Raise() {
  // A copy walked backwards: a response may unregister its own listener or any other, and the
  // ones it removes are skipped instead of shifting the walk.
  const std::vector<Platform::Ref<GameEventListener>> snapshot = _eventListeners;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    GameEventListener* listener = it->Get();
    // The lookup is in the live list, not the copy: with A, B, C registered, if C's response
    // removes A, B still runs and A does not.
    if (listener && IsRegistered(listener)) listener->OnEventRaised();
  }
}

void GameEvent::RegisterListener(GameEventListener* listener) {
  // A second entry would run the Response twice per raise.
  if (listener && !IsRegistered(listener)) _eventListeners.emplace_back(listener);
}

void GameEvent::UnregisterListener(GameEventListener* listener) {
  std::erase_if(_eventListeners, [listener](const Platform::Ref<GameEventListener>& l) { return l.Get() == listener; });
}

void GameEventListener::OnEnable() {
  if (!Event) throw std::logic_error("GameEventListener on \"" + name() + "\": Event is not assigned");
  Event->RegisterListener(this);
}

void GameEventListener::OnDisable() {
  // Unlike in OnEnable, an unassigned Event is passed over, as there is nothing to unregister
  // from.
  if (Event) Event->UnregisterListener(this);
}

void GameEventListener::OnEventRaised() { Response.Invoke(); }

void GameEventListener::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("Event", Event);
  fields("Response", Response);
}

}  // namespace Pelmora::HCPelmoraCore::Runtime

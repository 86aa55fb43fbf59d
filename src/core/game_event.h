#pragma once
// GameEvent: an event held in a data asset, raised by name from designer-wired callbacks; and
// GameEventListener, the component that runs its designer-set Response when the event is raised,
// registered exactly while it is enabled.

#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/callback_list.h"
#include "platform/engine/component.h"

namespace Pelmora::HCPelmoraCore::Runtime {

class GameEventListener;

class GameEvent : public Platform::DataAsset {
 public:
  // Invokes the Response of every registered listener, the last registered first. A listener
  // unregistered during the raise is not called any more; one registered during it is called
  // from the next raise on.
  void Raise();
  // Adds `listener` unless it is registered already.
  void RegisterListener(GameEventListener* listener);
  // Removes `listener` if it is registered.
  void UnregisterListener(GameEventListener* listener);

  // The registered listeners, in registration order.
  const std::vector<Platform::Ref<GameEventListener>>& eventListeners() const { return _eventListeners; }

 private:
  bool IsRegistered(const GameEventListener* listener) const;

  std::vector<Platform::Ref<GameEventListener>> _eventListeners;
};

class GameEventListener : public Platform::Component {
 public:
  Platform::AssetRef<GameEvent> Event;  // designer-set data asset; required while enabled
  Platform::CallbackList Response;      // designer-set calls run when the event is raised

  // Invokes Response.
  void OnEventRaised();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Registers with Event; throws std::logic_error when Event is not assigned.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Pelmora::HCPelmoraCore::Runtime

/*
 * Answers a component's state from its own flag and its object's, and makes its cancellation
 * source only when a token is first requested.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine_core_internal.h"
#include "platform/engine/game_object.h"

namespace Pelmora::Platform {

void Component::setEnabled(bool value) {
  if (_enabled == value) return;
  // Stored before the engine is told, so isActiveAndEnabled already reflects the new value there.
  _enabled = value;
  EngineCore::OnEnabledChanged(*this);
}

const std::string& Component::name() const { return _gameObject ? _gameObject->name() : _name; }

bool Component::isActiveAndEnabled() const { return _enabled && _gameObject && _gameObject->activeInHierarchy(); }

CancellationToken Component::destroyCancellationToken() {
  if (!_destroySource) _destroySource = std::make_unique<CancellationSource>();
  return _destroySource->Token();
}

}  // namespace Pelmora::Platform

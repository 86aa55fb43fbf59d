/*
 * Links a cancellation source to a parent token's state and gives each restarted wait a fresh
 * source under its owner.
 */
#include "platform/tasks/cancellation.h"

namespace Pelmora::Platform {

CancellationSource::CancellationSource(const CancellationToken& parent) : CancellationSource() {
  Detail::CancelState* p = parent._state.get();
  Detail::CancelState::Acquire(p);
  _state.get()->parent = p;
}

CancellationToken RestartableWait::Restart(const CancellationToken& owner) {
  // Must precede emplace, which destroys the old source.
  Cancel();
  _source.emplace(owner);
  return _source->Token();
}

void RestartableWait::Cancel() {
  if (_source) _source->Cancel();
}

}  // namespace Pelmora::Platform

#pragma once
// Cancellation of waiting tasks. A source hands out tokens; cancelling the source makes every
// wait that holds one of its tokens end without resuming (its coroutine is destroyed).

#include <memory>

namespace Pelmora::Platform {

class CancellationToken {
 public:
  // A token that is never cancelled.
  CancellationToken() = default;
  bool IsCancellationRequested() const { return _state && *_state; }
  // Whether a source stands behind this token (false for the never-cancelled token).
  bool CanBeCanceled() const { return _state != nullptr; }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<const bool> state) : _state(std::move(state)) {}
  std::shared_ptr<const bool> _state;
};

class CancellationSource {
 public:
  CancellationSource() : _state(std::make_shared<bool>(false)) {}
  // Cancels every wait holding one of this source's tokens; later waits with them end at once.
  void Cancel() { *_state = true; }
  bool IsCancellationRequested() const { return *_state; }
  CancellationToken Token() const { return CancellationToken(_state); }

 private:
  // Shared with the tokens, so a token outliving its source stays valid (and uncancelled).
  std::shared_ptr<bool> _state;
};

}  // namespace Pelmora::Platform

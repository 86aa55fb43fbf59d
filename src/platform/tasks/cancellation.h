#pragma once
// Cancellation of waiting tasks. A source hands out tokens; cancelling the source makes every
// wait that holds one of its tokens end without resuming (its coroutine is destroyed).
// Copies of a source share its state, like references to one source. Single-threaded.

#include <utility>

namespace Pelmora::Platform {

namespace Detail {
struct CancelState {
  bool cancelled = false;
  int refs = 1;
  static void Acquire(CancelState* s) {
    if (s) ++s->refs;
  }
  static void Release(CancelState* s) {
    if (s && --s->refs == 0) delete s;
  }
};

// A counted reference to a CancelState (no atomics: everything runs on the main thread).
class CancelHandle {
 public:
  CancelHandle() = default;
  explicit CancelHandle(CancelState* adopted) : _s(adopted) {}
  CancelHandle(const CancelHandle& o) : _s(o._s) { CancelState::Acquire(_s); }
  CancelHandle(CancelHandle&& o) noexcept : _s(std::exchange(o._s, nullptr)) {}
  CancelHandle& operator=(CancelHandle o) noexcept {
    std::swap(_s, o._s);
    return *this;
  }
  ~CancelHandle() { CancelState::Release(_s); }
  CancelState* get() const { return _s; }
  CancelState* release() { return std::exchange(_s, nullptr); }

 private:
  CancelState* _s = nullptr;
};
}  // namespace Detail

class CancellationToken {
 public:
  // A token that is never cancelled.
  CancellationToken() = default;
  bool IsCancellationRequested() const { return _state.get() && _state.get()->cancelled; }

 private:
  friend class CancellationSource;
  friend class TaskScheduler;
  explicit CancellationToken(Detail::CancelHandle state) : _state(std::move(state)) {}
  Detail::CancelHandle _state;
};

class CancellationSource {
 public:
  CancellationSource() : _state(new Detail::CancelState) {}
  // Cancels every wait holding one of this source's tokens; later waits with them end at once.
  void Cancel() { _state.get()->cancelled = true; }
  bool IsCancellationRequested() const { return _state.get()->cancelled; }
  CancellationToken Token() const { return CancellationToken(_state); }

 private:
  // Shared with the tokens, so a token outliving its source stays valid (and uncancelled).
  Detail::CancelHandle _state;
};

}  // namespace Pelmora::Platform

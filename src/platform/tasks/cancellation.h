#pragma once
// Cancellation of waiting tasks. A source hands out tokens; cancelling the source makes every
// wait that holds one of its tokens end without resuming (its coroutine is destroyed).
// Copies of a source share its state, like references to one source. Single-threaded.
//
// A source may be tied to a parent token (usually its component's destroyCancellationToken()):
// it then also counts as cancelled once the parent is. A wait that starts again whenever it is
// asked for (cancel the run before, start anew) is a RestartableWait field and one line:
//
//   RestartableWait _fireTimer;  // field of the component
//   Task DragonAnimator::FireTimer() {
//     CancellationToken token = _fireTimer.Restart(destroyCancellationToken());
//     while (...) co_await NextFrame(token);  // ends here on the next Restart, Cancel or destruction
//   }
//
// No OnDestroy override and no optional<CancellationSource> are needed for it.

#include <optional>
#include <utility>

namespace Pelmora::Platform {

namespace Detail {
// Cancellations made since the program started: the task queue looks for cancelled waits only
// when this has moved (or a wait was added already cancelled).
inline unsigned long long cancellations = 0;

struct CancelState {
  bool cancelled = false;
  int refs = 1;
  CancelState* parent = nullptr;  // counted; may be absent

  // Cancelled itself or through its parent.
  bool IsCancelled() const {
    for (const CancelState* s = this; s; s = s->parent) {
      if (s->cancelled) return true;
    }
    return false;
  }
  static void Acquire(CancelState* s) {
    if (s) ++s->refs;
  }
  static void Release(CancelState* s) {
    while (s && --s->refs == 0) {
      CancelState* parent = s->parent;
      delete s;
      s = parent;
    }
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
  bool IsCancellationRequested() const { return _state.get() && _state.get()->IsCancelled(); }

 private:
  friend class CancellationSource;
  friend class TaskScheduler;
  friend class Wait;
  explicit CancellationToken(Detail::CancelHandle state) : _state(std::move(state)) {}
  Detail::CancelHandle _state;
};

class CancellationSource {
 public:
  CancellationSource() : _state(new Detail::CancelState) {}
  // A source that also counts as cancelled once `parent` is.
  explicit CancellationSource(const CancellationToken& parent);
  // Cancels every wait holding one of this source's tokens; later waits with them end at once.
  void Cancel() {
    _state.get()->cancelled = true;
    ++Detail::cancellations;
  }
  bool IsCancellationRequested() const { return _state.get()->IsCancelled(); }
  CancellationToken Token() const { return CancellationToken(_state); }

 private:
  // Shared with the tokens, so a token outliving its source stays valid (and uncancelled).
  Detail::CancelHandle _state;
};

// One wait that restarts: each Restart cancels the run before it and hands out the token of a
// new run, tied to `owner`, so that the owner's destruction ends the run as well.
class RestartableWait {
 public:
  // Cancels the run now going (if any); the token for the new run.
  CancellationToken Restart(const CancellationToken& owner = {});
  // Cancels the run now going (nothing when none was started).
  void Cancel();
  // Whether Restart was ever called (the run may since have ended or been cancelled); false.
  bool started() const { return _source.has_value(); }

 private:
  std::optional<CancellationSource> _source;  // the latest run's; none before the first
};

}  // namespace Pelmora::Platform

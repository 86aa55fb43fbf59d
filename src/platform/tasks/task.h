#pragma once
// Fire-and-forget coroutine tasks and their waits.
//
// A Task starts at once and runs to its first wait. Waits resume at the task moment of a frame
// (after every Update), in the order they began waiting, and never in the frame they were
// registered in. A wait whose token is cancelled never returns: its coroutine is destroyed at the
// wait, releasing its locals, at the next task moment or end of frame, whichever comes first.

#include <coroutine>
#include <cstddef>

#include "platform/tasks/cancellation.h"

namespace Pelmora::Platform {

class Task {
 public:
  struct promise_type {
    Task get_return_object() noexcept { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // An error escaping a task is written to the engine log; the task ends.
    void unhandled_exception() noexcept;
  };
};

// Which clock a Delay counts.
enum class DelayType {
  Scaled,    // Time::deltaTime
  Unscaled,  // Time::unscaledDeltaTime
};

enum class WaitKind { Frames, ShownFrames, ScaledTime, UnscaledTime };

// The awaitable returned by NextFrame, Frames and Delay.
class Wait {
 public:
  Wait(WaitKind kind, double amount, CancellationToken token)
      : _kind(kind), _amount(amount), _token(std::move(token)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}

 private:
  WaitKind _kind;
  double _amount;  // frames, or seconds
  CancellationToken _token;
};

// Resumes at the next frame's task moment.
inline Wait NextFrame(CancellationToken token = {}) { return Wait(WaitKind::Frames, 1, std::move(token)); }
// NextFrame for a loop that changes only what the frames show (a fly-up, a fade, the timer of
// an effect), never what the game counts: a simulation that moves the clock over frames without
// running them resumes it at each frame passed, as its task moment would.
inline Wait NextShownFrame(CancellationToken token = {}) {
  return Wait(WaitKind::ShownFrames, 1, std::move(token));
}
// Resumes `n` frames later (at least one).
inline Wait Frames(int n, CancellationToken token = {}) {
  return Wait(WaitKind::Frames, n < 1 ? 1 : n, std::move(token));
}
// Resumes once `ms` milliseconds of the chosen clock have passed since the wait began.
inline Wait Delay(int ms, DelayType type = DelayType::Scaled, CancellationToken token = {}) {
  return Wait(type == DelayType::Scaled ? WaitKind::ScaledTime : WaitKind::UnscaledTime, ms / 1000.0, std::move(token));
}
inline Wait Delay(int ms, CancellationToken token) { return Delay(ms, DelayType::Scaled, std::move(token)); }

}  // namespace Pelmora::Platform

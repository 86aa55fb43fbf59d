#pragma once
// Engine side of the tasks: the queue of waiting coroutines (part of the engine's state) and the
// calls the frame loop makes on it. Only src/platform/ and the engine's tests include this.

#include <coroutine>
#include <cstddef>
#include <vector>

#include "platform/tasks/task.h"

namespace Pelmora::Platform {

// One waiting coroutine. Plain data, so the queue moves as bytes; `cancel` holds one reference
// of its state.
struct Waiter {
  std::coroutine_handle<> handle;
  double target;  // frame number, or clock reading in seconds
  long registeredFrame;
  Detail::CancelState* cancel;  // null for a wait that cannot be cancelled
  WaitKind kind;
  bool done;

  bool Cancelled() const { return cancel && cancel->IsCancelled(); }
};

// The engine's queue of waiting tasks.
class TaskScheduler {
 public:
  // Resumes every wait whose condition holds and drops cancelled ones (the frame's task moment).
  static void RunContinuations();
  // Destroys the coroutines of cancelled waits.
  static void SweepCancelled();
  // Destroys every waiting coroutine (used by the engine's Reset).
  static void Clear();
  // Whether a wait for a time (scaled or not) would resume at this frame's task moment.
  static bool AnyTimeWaitReady();
  // Frames, up to `limit`, that can begin one after another (each `scaledSeconds` of scaled
  // and `unscaledSeconds` of real time) without any wait becoming ready or a cancelled one
  // waiting to be dropped: their task moments would do nothing but resume shown frames' waits.
  static long FramesWithoutContinuations(long limit, double scaledSeconds, double unscaledSeconds);
  // Such a frame's task moment: resumes the shown frames' waits that are ready, in order.
  struct ShownMoment {
    bool resumed = false;  // one was
    bool alone = true;     // false when what they did needs the task moments of the frames after
                           // (they left a wait of another kind, or cancelled one)
    bool more = false;     // shown frames' waits are left
  };
  static ShownMoment RunShownContinuations();
  // Whether a shown frame's wait is registered.
  static bool AnyShownWait();
  // Continuations resumed since the start.
  static uint64_t ResumedCount();
  // Waits currently registered (cancelled ones included until swept).
  static size_t WaitingCount();
  static void Register(std::coroutine_handle<> h, WaitKind kind, double amount, CancellationToken token);
};

}  // namespace Pelmora::Platform

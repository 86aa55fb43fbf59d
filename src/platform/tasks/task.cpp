#include "platform/tasks/task.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "platform/engine/engine_context_internal.h"
#include "platform/log/log.h"
#include "platform/tasks/task_internal.h"
#include "platform/time/time_internal.h"

namespace Pelmora::Platform {

namespace {

// Slack for float frame lengths that sum to a hair under the wait (0.07f is below 0.07).
constexpr double kTimeSlack = 1e-6;

std::vector<Waiter>& Waiters() { return Context().waiters; }

// Every wait was last looked at for cancellation when Detail::cancellations read `seenCancellations`;
// since then `addedCancelled` tells whether a wait was added already cancelled. Neither changed:
// no wait can have been cancelled unseen.
unsigned long long seenCancellations = 0;
bool addedCancelled = false;

bool MayHaveUnseenCancelled() { return Detail::cancellations != seenCancellations || addedCancelled; }
void AllSeen() {
  seenCancellations = Detail::cancellations;
  addedCancelled = false;
}

bool Ready(const Waiter& w, const FrameClock& clock) {
  long frame = clock.frameCount;
  if (frame <= w.registeredFrame) return false;
  switch (w.kind) {
    case WaitKind::Frames:
    case WaitKind::ShownFrames: return static_cast<double>(frame) >= w.target;
    case WaitKind::ScaledTime: return clock.time + kTimeSlack >= w.target;
    case WaitKind::UnscaledTime: return clock.unscaledTime + kTimeSlack >= w.target;
  }
  return false;
}

// Drops finished waits, keeping the order of the rest.
void Compact(std::vector<Waiter>& ws) {
  size_t out = 0;
  for (size_t i = 0; i < ws.size(); ++i) {
    if (ws[i].done) {
      Detail::CancelState::Release(ws[i].cancel);
    } else {
      ws[out++] = ws[i];
    }
  }
  ws.resize(out);
}

// Adds a wait at the end of the queue; it adopts the token's reference.
void Add(std::vector<Waiter>& ws, const FrameClock& clock, std::coroutine_handle<> h, WaitKind kind, double amount,
         Detail::CancelState* cancel) {
  double target = 0;
  switch (kind) {
    case WaitKind::Frames:
    case WaitKind::ShownFrames: target = static_cast<double>(clock.frameCount) + amount; break;
    case WaitKind::ScaledTime: target = clock.time + amount; break;
    case WaitKind::UnscaledTime: target = clock.unscaledTime + amount; break;
  }
  if (cancel && cancel->IsCancelled()) addedCancelled = true;
  ws.push_back({h, target, clock.frameCount, cancel, kind, false});
}

}  // namespace

void Task::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Task failed: ") + e.what());
  } catch (...) {
    Log::Error("Task failed with an unknown error");
  }
}

void Wait::await_suspend(std::coroutine_handle<> h) {
  EngineContext& context = Context();
  Add(context.waiters, context.clock, h, _kind, _amount, _token._state.release());
}

void TaskScheduler::Register(std::coroutine_handle<> h, WaitKind kind, double amount, CancellationToken token) {
  EngineContext& context = Context();
  Add(context.waiters, context.clock, h, kind, amount, token._state.release());
}

bool TaskScheduler::AnyTimeWaitReady() {
  const FrameClock& clock = Context().clock;
  for (const Waiter& w : Waiters()) {
    const bool time = w.kind == WaitKind::ScaledTime || w.kind == WaitKind::UnscaledTime;
    if (!w.done && time && !w.Cancelled() && Ready(w, clock)) return true;
  }
  return false;
}

namespace {
uint64_t g_resumed = 0;
}  // namespace

uint64_t TaskScheduler::ResumedCount() { return g_resumed; }

long TaskScheduler::FramesWithoutContinuations(long limit, double scaledSeconds, double unscaledSeconds) {
  const FrameClock& clock = Context().clock;
  long frames = limit;
  // `n` frames (when positive), at most `limit`.
  auto upTo = [limit](double n) { return n <= 0 ? 0L : static_cast<long>(std::min(n, static_cast<double>(limit))); };
  // Frames frameCount + 1 .. frameCount + frames begin; a time is read with a frame to spare
  // (the clock's sums round).
  auto before = [&](double now, double target, double step) {
    return step > 0 ? upTo(std::floor((target - kTimeSlack - now) / step) - 1) : 0L;
  };
  for (const Waiter& w : Waiters()) {
    if (w.done) continue;
    if (w.Cancelled()) return 0;
    switch (w.kind) {
      case WaitKind::Frames:
        frames = std::min(frames, upTo(std::ceil(w.target - static_cast<double>(clock.frameCount)) - 1));
        break;
      case WaitKind::ShownFrames: break;  // (resumed as the clock moves)
      case WaitKind::ScaledTime: frames = std::min(frames, before(clock.time, w.target, scaledSeconds)); break;
      case WaitKind::UnscaledTime:
        frames = std::min(frames, before(clock.unscaledTime, w.target, unscaledSeconds));
        break;
    }
    if (frames <= 0) return 0;
  }
  return frames;
}

void TaskScheduler::RunContinuations() {
  auto& ws = Waiters();
  const FrameClock& clock = Context().clock;
  // Waits added while this runs go to the end and belong to a later frame. The waits kept are
  // moved down as the loop goes (a slot left behind is marked done, so that a count taken
  // meanwhile sees each wait once); those added meanwhile follow them at the end.
  const size_t n = ws.size();
  // Every wait now queued is looked at below; a cancellation made meanwhile moves the count again.
  AllSeen();
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    Waiter& w = ws[i];
    if (w.done) {
      Detail::CancelState::Release(w.cancel);
      continue;
    }
    std::coroutine_handle<> h = w.handle;
    if (w.Cancelled()) {
      w.done = true;
      h.destroy();
      Detail::CancelState::Release(ws[i].cancel);
    } else if (Ready(w, clock)) {
      w.done = true;
      ++g_resumed;
      h.resume();  // may add waits, moving the queue
      Detail::CancelState::Release(ws[i].cancel);
    } else if (out != i) {
      ws[out++] = w;
      w.done = true;
    } else {
      ++out;
    }
  }
  if (out != n) {
    ws.erase(ws.begin() + static_cast<std::ptrdiff_t>(out), ws.begin() + static_cast<std::ptrdiff_t>(n));
  }
}

TaskScheduler::ShownMoment TaskScheduler::RunShownContinuations() {
  auto& ws = Waiters();
  const FrameClock& clock = Context().clock;
  const size_t n = ws.size();
  const unsigned long long cancellations = Detail::cancellations;
  ShownMoment moment;
  for (size_t i = 0; i < n; ++i) {
    const Waiter& w = ws[i];
    if (w.done || w.kind != WaitKind::ShownFrames || w.Cancelled() || !Ready(w, clock)) continue;
    std::coroutine_handle<> h = w.handle;
    ws[i].done = true;
    ++g_resumed;
    moment.resumed = true;
    h.resume();  // may add waits, moving the queue
  }
  moment.alone = Detail::cancellations == cancellations;
  for (size_t i = n; i < ws.size(); ++i) moment.alone = moment.alone && ws[i].kind == WaitKind::ShownFrames;
  if (moment.resumed) Compact(ws);
  moment.more = AnyShownWait();
  return moment;
}

bool TaskScheduler::AnyShownWait() {
  return std::any_of(Waiters().begin(), Waiters().end(),
                     [](const Waiter& w) { return !w.done && w.kind == WaitKind::ShownFrames; });
}

void TaskScheduler::SweepCancelled() {
  if (!MayHaveUnseenCancelled()) return;
  AllSeen();
  auto& ws = Waiters();
  bool any = false;
  for (size_t i = 0; i < ws.size(); ++i) {
    if (!ws[i].done && ws[i].Cancelled()) {
      std::coroutine_handle<> h = ws[i].handle;
      ws[i].done = true;
      any = true;
      h.destroy();
    }
  }
  if (any) Compact(ws);
}

void TaskScheduler::Clear() {
  AllSeen();
  auto& ws = Waiters();
  // Destroying a coroutine may start another task (from a destructor): repeat until empty.
  while (!ws.empty()) {
    std::vector<Waiter> taken;
    taken.swap(ws);
    for (auto& w : taken) {
      if (!w.done) w.handle.destroy();
      Detail::CancelState::Release(w.cancel);
    }
  }
}

size_t TaskScheduler::WaitingCount() {
  size_t n = 0;
  for (const auto& w : Waiters()) n += w.done ? 0 : 1;
  return n;
}

}  // namespace Pelmora::Platform

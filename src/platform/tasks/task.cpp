#include "platform/tasks/task.h"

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

bool Ready(const Waiter& w, const FrameClock& clock) {
  long frame = clock.frameCount;
  if (frame <= w.registeredFrame) return false;
  switch (w.kind) {
    case WaitKind::Frames: return static_cast<double>(frame) >= w.target;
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

void Wait::await_suspend(std::coroutine_handle<> h) { TaskScheduler::Register(h, _kind, _amount, std::move(_token)); }

void TaskScheduler::Register(std::coroutine_handle<> h, WaitKind kind, double amount, CancellationToken token) {
  const FrameClock& clock = Context().clock;
  double target = 0;
  switch (kind) {
    case WaitKind::Frames: target = static_cast<double>(clock.frameCount) + amount; break;
    case WaitKind::ScaledTime: target = clock.time + amount; break;
    case WaitKind::UnscaledTime: target = clock.unscaledTime + amount; break;
  }
  Context().waiters.push_back({h, target, clock.frameCount, token._state.release(), kind, false});
}

void TaskScheduler::RunContinuations() {
  auto& ws = Waiters();
  const FrameClock& clock = Context().clock;
  // Waits added while this runs go to the end and belong to a later frame.
  size_t n = ws.size();
  for (size_t i = 0; i < n; ++i) {
    if (ws[i].done) continue;
    std::coroutine_handle<> h = ws[i].handle;
    if (ws[i].Cancelled()) {
      ws[i].done = true;
      h.destroy();
    } else if (Ready(ws[i], clock)) {
      ws[i].done = true;
      h.resume();
    }
  }
  Compact(ws);
}

void TaskScheduler::SweepCancelled() {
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

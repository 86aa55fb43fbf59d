#include "platform/engine/application.h"

#include <stdexcept>

#include "platform/engine/application_internal.h"
#include "platform/engine/engine_context_internal.h"
#include "platform/engine/engine_core_internal.h"
#include "platform/engine/scene_manager_internal.h"
#include "platform/prefs/prefs_store.h"
#include "platform/tasks/task_internal.h"
#include "platform/time/time_internal.h"

namespace Pelmora::Platform {

namespace {
ApplicationState& State() { return Context().application; }
}  // namespace

bool Application::inFrame() { return State().inFrame; }
bool Application::isQuitting() { return State().quitting; }

void Application::RunFrame(float unscaledSeconds) {
  ApplicationState& app = State();
  if (app.inFrame) throw std::logic_error("Application::RunFrame called from inside a frame");
  app.inFrame = true;
  Context().clock.BeginFrame(unscaledSeconds);
  {
    // What the frame saves (payments inside the trigger pass, a merge ending in a continuation)
    // is committed once, at its end, never inside the pass.
    PrefsStore::Batch frame;
    EngineCore::RunStarts();
    if (app.triggerPass) app.triggerPass();
    EngineCore::RunUpdates();
    TaskScheduler::RunContinuations();
    EngineCore::RunTeardown();
  }
  app.inFrame = false;
  SceneManagerInternal::ProcessPendingLoads();
  if (app.quitPending) {
    app.quitPending = false;
    Quit();
  }
}

void Application::RunFrames(int count, float unscaledSeconds) {
  for (int i = 0; i < count; ++i) RunFrame(unscaledSeconds);
}

long Application::AdvanceClock(long count, float unscaledSeconds) {
  ApplicationState& app = State();
  if (app.inFrame) throw std::logic_error("Application::AdvanceClock called from inside a frame");
  // Frame by frame, so that the clock's sums come out as the frames' own.
  bool shown = TaskScheduler::AnyShownWait();
  for (long i = 0; i < count; ++i) {
    Context().clock.BeginFrame(unscaledSeconds);
    if (!shown) continue;
    app.inFrame = true;
    TaskScheduler::ShownMoment moment;
    {
      PrefsStore::Batch frame;
      moment = TaskScheduler::RunShownContinuations();
      if (moment.resumed) EngineCore::RunTeardown();
    }
    app.inFrame = false;
    if (!moment.alone) return i + 1;
    shown = moment.more;
  }
  return count;
}

long Application::FramesWithoutTasks(long limit, float unscaledSeconds) {
  if (State().inFrame) throw std::logic_error("Application::FramesWithoutTasks called from inside a frame");
  // A wait cancelled since the last frame (a tap restarts the boost's cool-down) is dropped now,
  // as the next task moment would drop it: its coroutine never runs again.
  TaskScheduler::SweepCancelled();
  const FrameClock& clock = Context().clock;
  const float scaled = unscaledSeconds * clock.timeScale;
  return TaskScheduler::FramesWithoutContinuations(limit, scaled, unscaledSeconds);
}

uint64_t Application::TasksResumed() { return TaskScheduler::ResumedCount(); }

bool Application::TimeWaitDue() { return TaskScheduler::AnyTimeWaitReady(); }

void Application::RunPartialFrame(void (*triggers)(void*), void (*updates)(void*), void (*beforeTasks)(void*),
                                  void* context, float unscaledSeconds) {
  ApplicationState& app = State();
  if (app.inFrame) throw std::logic_error("Application::RunPartialFrame called from inside a frame");
  app.inFrame = true;
  Context().clock.BeginFrame(unscaledSeconds);
  {
    PrefsStore::Batch frame;
    if (triggers) triggers(context);
    if (updates) updates(context);
    if (beforeTasks) beforeTasks(context);
    TaskScheduler::RunContinuations();
    EngineCore::RunTeardown();
  }
  app.inFrame = false;
}

void Application::Quit() {
  ApplicationState& app = State();
  if (app.inFrame) {
    app.quitPending = true;
    return;
  }
  app.quitting = true;
  // What the quit saves (a merge it completes) is one commit.
  PrefsStore::Batch quit;
  EngineCore::RunApplicationQuit();
  EngineCore::RunTeardown();
}

}  // namespace Pelmora::Platform

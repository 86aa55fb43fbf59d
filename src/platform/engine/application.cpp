#include "platform/engine/application.h"

#include <stdexcept>

#include "platform/engine/engine_core.h"
#include "platform/engine/scene_manager.h"
#include "platform/tasks/task.h"
#include "platform/time/time.h"

namespace Pelmora::Platform {

void Application::RunFrame(float unscaledSeconds) {
  if (_inFrame) throw std::logic_error("Application::RunFrame called from inside a frame");
  _inFrame = true;
  Time::BeginFrame(unscaledSeconds);
  EngineCore::RunStarts();
  if (_triggerPass) _triggerPass();
  EngineCore::RunUpdates();
  TaskScheduler::RunContinuations();
  EngineCore::RunTeardown();
  _inFrame = false;
  SceneManager::ProcessPendingLoads();
  if (_quitPending) {
    _quitPending = false;
    Quit();
  }
}

void Application::RunFrames(int count, float unscaledSeconds) {
  for (int i = 0; i < count; ++i) RunFrame(unscaledSeconds);
}

void Application::Quit() {
  if (_inFrame) {
    _quitPending = true;
    return;
  }
  _quitting = true;
  EngineCore::RunApplicationQuit();
  EngineCore::RunTeardown();
}

}  // namespace Pelmora::Platform

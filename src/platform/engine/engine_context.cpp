#include "platform/engine/engine_context_internal.h"

#include <stdexcept>

#include "platform/engine/engine.h"

namespace Pelmora::Platform {

void Engine::Reset() {
  EngineContext& c = Context();
  if (c.application.inFrame) throw std::logic_error("Engine::Reset called from inside a frame");
  // Scenes first: their OnDisable and OnDestroy still find every other part in place.
  SceneManagerInternal::Reset();
  // Destroying a waiting coroutine releases its locals, which may touch the rest.
  TaskScheduler::Clear();
  c.lifecycle.start.clear();
  c.lifecycle.destroy.clear();
  c.triggers.reset();
  c.clock = FrameClock{};
  c.application = ApplicationState{};
  c.screen = ScreenState{};
  c.prefs = std::make_unique<MemoryPrefs>();
  for (auto& hook : c.resetHooks) hook();
}

bool Engine::AddResetHook(std::function<void()> hook) {
  Context().resetHooks.push_back(std::move(hook));
  return true;
}

}  // namespace Pelmora::Platform

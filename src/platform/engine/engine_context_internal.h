#pragma once
// Every piece of state the engine keeps between calls, in one place: the frame clock, the frame
// loop's flags, the lifecycle queues, the waiting tasks, the colliders, the scenes, the screen,
// the store and the reset hooks. Engine::Reset puts it back to the start in one fixed order. Only src/platform/
// and the engine's tests include this header.

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/application_internal.h"
#include "platform/engine/engine_core_internal.h"
#include "platform/engine/scene_manager_internal.h"
#include "platform/prefs/prefs_store.h"
#include "platform/tasks/task_internal.h"
#include "platform/time/time_internal.h"
#include "platform/ui/screen_internal.h"

namespace Pelmora::Platform {

// The trigger pass's colliders, overlaps and grid; defined with the pass. Absent until the first
// collider is enabled after a start or a Reset.
struct TriggerWorld;
struct TriggerWorldDeleter {
  void operator()(TriggerWorld* world) const;
};

struct EngineContext {
  FrameClock clock;
  ApplicationState application;
  LifecycleQueues lifecycle;
  std::vector<Waiter> waiters;  // in the order they began waiting
  std::unique_ptr<TriggerWorld, TriggerWorldDeleter> triggers;
  SceneManagerState scenes;
  ScreenState screen;
  // The store the game reads and writes; an empty in-memory store until one is installed.
  std::unique_ptr<PrefsBackend> prefs = std::make_unique<MemoryPrefs>();
  // Functions that put static game state back; registered when the program starts.
  std::vector<std::function<void()>> resetHooks;
};

// The engine's one state. Made on first use, which may be during the program's static
// initialisation (reset hooks register then). Inline: the frame loop reaches it many times a frame.
inline EngineContext& Context() {
  static EngineContext context;
  return context;
}

}  // namespace Pelmora::Platform

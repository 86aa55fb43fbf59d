/*
 * Queues scene loads and runs them one at a time through LoadNow, the single path that replaces
 * the active scene. LoadScene stores a build number in one slot, where a newer request overwrites
 * an older one, and loads at once only when no frame, load or deferral is in progress.
 * LoadSceneAsync adds operations that ProcessPendingLoads advances by unscaled time until they may
 * activate. The state sits in the engine context, reached through S().
 */
#include "platform/engine/scene_manager.h"

#include <stdexcept>

#include "platform/engine/application.h"
#include "platform/engine/engine_context_internal.h"
#include "platform/engine/engine_core_internal.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_manager_internal.h"
#include "platform/log/log.h"
#include "platform/time/time.h"

namespace Pelmora::Platform {

namespace {

using Registered = SceneManagerState::Registered;
using State = SceneManagerState;

State& S() { return Context().scenes; }

const Registered& Lookup(int buildIndex) {
  auto it = S().registry.find(buildIndex);
  if (it == S().registry.end()) {
    throw std::out_of_range("SceneManager: no scene is registered under build number " + std::to_string(buildIndex));
  }
  return it->second;
}

void LoadNow(int buildIndex) {
  const Registered& reg = Lookup(buildIndex);
  State& s = S();
  // Stays set until the sceneLoaded handlers have run, so a LoadScene made by the builder, a
  // moment or a handler is stored rather than nested.
  s.loading = true;
  // Clears the flag when the builder throws too; left set, it would hold back later LoadScene
  // calls.
  struct Done {
    State& s;
    ~Done() { s.loading = false; }
  } done{s};
  if (!s.persistentLive) {
    EngineCore::GoLive(*s.persistent);
    s.persistentLive = true;
  }
  if (s.active) EngineCore::Unload(*s.active);
  // Made active before the builder runs, so GameObject::Create without a scene lands in the new
  // one.
  s.active = std::make_unique<Scene>(reg.name, buildIndex);
  reg.builder(*s.active);
  EngineCore::GoLive(*s.active);
  SceneManager::sceneLoaded().Raise(*s.active);
}

}  // namespace

void SceneManager::RegisterScene(int buildIndex, std::string name, SceneBuilder builder, float loadSeconds) {
  S().registry[buildIndex] = {std::move(name), std::move(builder), loadSeconds};
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().registry.size()); }

void SceneManager::LoadScene(int buildIndex) {
  // An unknown number throws here, to the caller, rather than later in a deferred load.
  Lookup(buildIndex);
  State& s = S();
  // During a frame, from a moment of a scene being loaded, or while a click is delivered, the
  // load waits its turn.
  if (Application::inFrame() || s.loading || s.deferrals > 0) {
    s.pendingLoad = buildIndex;
    return;
  }
  s.pendingLoad = buildIndex;
  RunPendingLoadsNow();
}

void SceneManager::RunPendingLoadsNow() {
  State& s = S();
  // Loops because a scene may request another load while it loads; that number lands in
  // pendingLoad and runs next.
  while (s.pendingLoad >= 0 && !Application::inFrame() && !s.loading && s.deferrals == 0) {
    int next = s.pendingLoad;
    s.pendingLoad = -1;
    LoadNow(next);
  }
}

SceneManager::LoadDeferral::LoadDeferral() { ++S().deferrals; }

SceneManager::LoadDeferral::~LoadDeferral() {
  if (--S().deferrals > 0) return;
  // Destructors are noexcept by default, so an exception leaving this one would end the program.
  try {
    RunPendingLoadsNow();
  } catch (const std::exception& e) {
    Log::Error(std::string("Scene load after a click failed: ") + e.what());
  }
}

AsyncOperation& SceneManager::LoadSceneAsync(int buildIndex) {
  Lookup(buildIndex);
  // The returned reference is valid until the finished operation is erased, after completed is
  // raised, or until Reset.
  AsyncOperation& op = S().operations.emplace_back();
  op._buildIndex = buildIndex;
  return op;
}

bool SceneManager::isLoading() { return S().pendingLoad >= 0 || !S().operations.empty(); }

Scene* SceneManager::GetActiveScene() { return S().active.get(); }
Scene& SceneManager::GetPersistentScene() { return *S().persistent; }

void SceneManager::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->transform()->parent()) {
    Log::Warning("DontDestroyOnLoad only works for root objects", object);
    return;
  }
  EngineCore::MoveToScene(*object, *S().persistent);
}

Event<Scene&>& SceneManager::sceneLoaded() { return S().sceneLoaded; }

void SceneManagerInternal::ProcessPendingLoads() {
  State& s = S();
  if (s.pendingLoad >= 0) {
    int index = s.pendingLoad;
    s.pendingLoad = -1;
    LoadNow(index);
  }
  for (auto it = s.operations.begin(); it != s.operations.end();) {
    AsyncOperation& op = *it;
    // The first pass adds no time and never activates, so even with loadSeconds 0 the load waits
    // for the second pass.
    const bool firstFrame = !op._started;
    if (firstFrame) {
      op._started = true;
    } else {
      op._elapsed += Time::unscaledDeltaTime();
    }
    const double loadSeconds = Lookup(op._buildIndex).loadSeconds;
    // With loadSeconds 2 and 0.5 elapsed this gives 0.225; 0.9 means the wait is over, and 1 is
    // set only after LoadNow returns.
    op._progress =
        loadSeconds <= 0 || op._elapsed >= loadSeconds ? 0.9f : static_cast<float>(0.9 * op._elapsed / loadSeconds);
    if (firstFrame || op._progress < 0.9f || !op.allowSceneActivation) {
      ++it;
      continue;
    }
    LoadNow(op._buildIndex);
    op._progress = 1.0f;
    op._isDone = true;
    op.completed.Raise(op);
    it = s.operations.erase(it);
  }
}

void SceneManagerInternal::Reset() {
  State& s = S();
  if (s.active) {
    EngineCore::Unload(*s.active);
    s.active.reset();
  }
  EngineCore::Unload(*s.persistent);
  // Makes the next LoadNow bring the persistent scene live again; the registry is kept.
  s.persistentLive = false;
  s.pendingLoad = -1;
  s.deferrals = 0;
  s.operations.clear();
  s.sceneLoaded.Clear();
}

}  // namespace Pelmora::Platform

#pragma once
// Engine side of the scene manager: its state (part of the engine's state) and the calls the
// frame loop and the engine's Reset make. Only src/platform/ and the engine's tests include this.

#include <list>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/scene_manager.h"

namespace Pelmora::Platform {

struct SceneManagerState {
  struct Registered {
    std::string name;
    SceneManager::SceneBuilder builder;
    float loadSeconds = 0;  // seconds of unscaled time a background load of it takes; 0
  };
  // Scenes by build number; kept by the engine's Reset.
  std::map<int, Registered> registry;
  // The scene whose objects run; null before the first load.
  std::unique_ptr<Scene> active;
  // The objects that survive scene loads.
  std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  int pendingLoad = -1;                  // build number of a load asked for during a frame; -1
  int deferrals = 0;                     // SceneManager::LoadDeferral scopes alive; 0
  std::list<AsyncOperation> operations;  // background loads; stable addresses for the callers
  Event<Scene&> sceneLoaded;
  bool persistentLive = false;  // the surviving scene has gone live
  bool loading = false;         // a scene is being torn down, built or woken
};

class SceneManagerInternal {
 public:
  // Carries out the loads that became due this frame (step 6 of a frame).
  static void ProcessPendingLoads();
  // Unloads every scene (with OnDisable and OnDestroy), drops pending loads and the listeners
  // of sceneLoaded. Registered scenes stay registered.
  static void Reset();
};

}  // namespace Pelmora::Platform

#pragma once
// Scenes registered by build number, loaded one at a time, plus the scene of the objects that
// survive scene loads.

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/event.h"
#include "platform/engine/scene.h"

namespace Pelmora::Platform {

class GameObject;

// A background scene load. It reaches progress 0.9 at the end of the frame it was requested in,
// then waits while allowSceneActivation is false; once allowed, the scene is switched at the end
// of that frame, progress becomes 1 and isDone true.
class AsyncOperation {
 public:
  float progress() const { return _progress; }
  bool isDone() const { return _isDone; }
  // Whether the loaded scene may replace the current one; true.
  bool allowSceneActivation = true;
  // Raised once the scene has been switched.
  Event<AsyncOperation&> completed;

 private:
  friend class SceneManager;
  friend class SceneManagerInternal;
  int _buildIndex = -1;
  float _progress = 0;
  bool _isDone = false;
  bool _started = false;
};

class SceneManager {
 public:
  // Builds the objects of a scene (no moments run while it builds).
  using SceneBuilder = std::function<void(Scene&)>;

  static void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
  static int sceneCountInBuildSettings();

  // Replaces the active scene by the one registered under `buildIndex`: its objects are torn
  // down (OnDisable, OnDestroy), the new ones built, then Awake/OnEnable run in scene order.
  // Called during a frame it takes effect at the end of that frame; outside a frame at once.
  // An unknown build number throws.
  static void LoadScene(int buildIndex);
  // Starts a background load; the manager keeps the operation until it is done.
  static AsyncOperation& LoadSceneAsync(int buildIndex);

  // The scene whose objects run; null before the first load.
  static Scene* GetActiveScene();
  // The scene of objects that survive scene loads.
  static Scene& GetPersistentScene();
  // Moves a root object (with its children) into the surviving scene. Non-root objects are
  // refused with a warning.
  static void DontDestroyOnLoad(GameObject* object);

  // Raised after a scene has been loaded and its Awake/OnEnable have run.
  static Event<Scene&>& sceneLoaded();
};

}  // namespace Pelmora::Platform

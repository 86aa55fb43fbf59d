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

// A background scene load. It reaches progress 0.9 once the scene's load time has passed (at
// the end of the frame it was requested in for a scene registered without one), then waits while
// allowSceneActivation is false; once allowed, the scene is switched at the end of that frame (at
// the earliest the frame after the request), progress becomes 1 and isDone true. The manager
// frees the operation once it is done.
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
  double _elapsed = 0;  // seconds of unscaled time since the end of the request's frame
  float _progress = 0;
  bool _isDone = false;
  bool _started = false;
};

class SceneManager {
 public:
  // Builds the objects of a scene (no moments run while it builds).
  using SceneBuilder = std::function<void(Scene&)>;

  // `loadSeconds`: seconds of unscaled time that a background load of the scene takes, the
  // headless stand-in for reading its data; 0.
  static void RegisterScene(int buildIndex, std::string name, SceneBuilder builder, float loadSeconds = 0);
  static int sceneCountInBuildSettings();

  // Replaces the active scene by the one registered under `buildIndex`: its objects are torn
  // down (OnDisable, OnDestroy), the new ones built, then Awake/OnEnable run in scene order.
  // Called during a frame it takes effect at the end of that frame; outside a frame at once.
  // An unknown build number throws.
  static void LoadScene(int buildIndex);
  // Starts a background load; the manager keeps the operation until it is done.
  static AsyncOperation& LoadSceneAsync(int buildIndex);

  // Whether a load was asked for and is not carried out yet (one waiting for the end of the frame,
  // or a background load under way, even one held before its activation).
  static bool isLoading();

  // The scene whose objects run; null before the first load.
  static Scene* GetActiveScene();
  // The scene of objects that survive scene loads.
  static Scene& GetPersistentScene();
  // Moves a root object (with its children) into the surviving scene. Non-root objects are
  // refused with a warning.
  static void DontDestroyOnLoad(GameObject* object);

  // Raised after a scene has been loaded and its Awake/OnEnable have run.
  static Event<Scene&>& sceneLoaded();

  // While one lives, scene loads asked for wait; the last one to end carries them out (outside a
  // frame; in a frame they happen at its end). A click holds one, so that a listener that loads a
  // scene does not free the button while its click is being delivered.
  class LoadDeferral {
   public:
    LoadDeferral();
    ~LoadDeferral();
    LoadDeferral(const LoadDeferral&) = delete;
    LoadDeferral& operator=(const LoadDeferral&) = delete;
  };

 private:
  static void RunPendingLoadsNow();
};

}  // namespace Pelmora::Platform

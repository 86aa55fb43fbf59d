#pragma once
// Engine side only: the moments of components and the queues behind them. Game code uses
// GameObject, Scene, SceneManager and Application instead; only src/platform/ and the engine's
// tests include this header.

#include <vector>

#include "platform/engine/fields.h"

namespace Pelmora::Platform {

class Component;
class GameObject;
class Scene;
class Transform;
class Collider;

// Components waiting for Start and objects waiting for teardown (part of the engine's state).
struct LifecycleQueues {
  struct DestroyRequest {
    GameObject* object;    // set for an object
    Component* component;  // set for a single component
  };
  // Components waiting for Start, in the order they were enabled; null once torn down.
  std::vector<Component*> start;
  // Destroyed this frame, in the order asked; torn down at the end of the frame.
  std::vector<DestroyRequest> destroy;
};

class EngineCore {
 public:
  // Awake (first time), OnEnable and the start queue for a component whose object is active.
  static void ActivateComponent(Component& c);
  // Every component of an object that just became active in a loaded scene.
  static void OnBecameActive(GameObject& go);
  static void OnBecameInactive(GameObject& go);
  static void OnEnabledChanged(Component& c);

  // Makes a built scene run: Awake and OnEnable of every active object in scene order.
  static void GoLive(Scene& scene);

  static void RequestDestroy(GameObject& go);
  static void RequestDestroy(Component& c);

  // Frame phases.
  static void RunStarts();
  static void RunUpdates();
  // Tears down everything destroyed this frame: OnDisable, OnDestroy, then frees.
  static void RunTeardown();
  // OnApplicationQuit of every component of every active object.
  static void RunApplicationQuit();

  // Destroys every object of `scene` now (with OnDisable and OnDestroy), then frees the rest.
  static void Unload(Scene& scene);
  // Moves a root object (with its children) from its scene to `to`.
  static void MoveToScene(GameObject& root, Scene& to);

  // Copies `original` with its children into `target` (see Instantiate); `remap` receives every
  // template object with its copy.
  static GameObject* Copy(const GameObject& original, Scene& target, Transform* parent, const Vector3* position,
                          const Quaternion* rotation, ObjectRemap& remap);

  // Scenes whose objects run, in frame order: the active scene, then the one of the objects that
  // survive scene loads.
  struct SceneList {
    Scene* items[2];
    int count;
    Scene* const* begin() const { return items; }
    Scene* const* end() const { return items + count; }
  };
  static SceneList RunningScenes();

  // OnTriggerEnter (or Exit) with `other` on every awoken, enabled component of `volume`.
  static void DispatchTrigger(GameObject& volume, Collider& other, bool enter);

  static void Awake(Component& c);
  static void OnEnable(Component& c);
  static void OnDisable(Component& c);
  static void OnDestroy(Component& c);

 private:
  static void QueueStart(Component& c);
  static void ForgetStart(Component& c);
  static void TearDownComponent(Component& c);
  static void CompactScenes();
  // Whether `c` (on `go`) gets its Update now: started, enabled, on an active object of `scene`
  // and not destroyed this frame.
  static bool DueForUpdate(const Component& c, const Scene* scene, const GameObject& go);
  static void RebuildUpdateLists(Scene& scene);
  // Appends the components of the objects made since the lists were built (or rebuilds them).
  static void ExtendUpdateLists(Scene& scene);
  // Takes out of the lists the components of objects freed in this teardown round (those
  // objects still in `scene`), or marks the lists for a rebuild; _listedObjects is the caller's.
  static void DropFreedFromUpdateLists(Scene& scene);
  // Takes a component about to be freed out of the lists (or marks them for a rebuild).
  static void DropFromUpdateLists(Component& c);
  // Whether the batch list stays grouped as a rebuild would group it without those `gone`.
  template <class Gone>
  static bool DropKeepsGroupOrder(const std::vector<Component*>& list, Gone gone);
  // The components of `scene` whose type is updated in runs (see ComponentType::updateBatch).
  static void RunBatchedUpdates(Scene& scene);
};

}  // namespace Pelmora::Platform

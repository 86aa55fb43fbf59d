#include "platform/engine/engine_core_internal.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/engine_context_internal.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefetch.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/tasks/task_internal.h"

namespace Pelmora::Platform {

namespace {

using DestroyRequest = LifecycleQueues::DestroyRequest;

std::vector<Component*>& StartQueue() { return Context().lifecycle.start; }
std::vector<DestroyRequest>& DestroyQueue() { return Context().lifecycle.destroy; }

// A moment that throws is logged with its component, and the engine goes on, as the game's own
// code expects of a moment that fails.
template <class F>
void Guarded(Component& c, const char* moment, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(moment) + " failed: " + e.what(), &c);
  } catch (...) {
    Log::Error(std::string(moment) + " failed with an unknown error", &c);
  }
}

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.transform()->children()) CollectSubtree(*child->gameObject(), out);
}

}  // namespace

void EngineCore::QueueStart(Component& c) {
  if (c._started || c._pendingStart) return;
  c._pendingStart = true;
  StartQueue().push_back(&c);
}

void EngineCore::ForgetStart(Component& c) {
  if (!c._pendingStart) return;
  auto& q = StartQueue();
  std::replace(q.begin(), q.end(), &c, static_cast<Component*>(nullptr));
  c._pendingStart = false;
}

// OnDisable (when running) and OnDestroy (when awoken) of one component about to be freed.
void EngineCore::TearDownComponent(Component& c) {
  OnDisable(c);
  if (c._destroySource) c._destroySource->Cancel();
  if (c._awoken) EngineCore::OnDestroy(c);
}

void EngineCore::CompactScenes() {
  for (Scene* s : RunningScenes()) {
    auto& objs = s->_objects;
    auto freed = [](const auto& go) { return go->_freed; };
    auto first = std::find_if(objs.begin(), objs.end(), freed);
    if (first == objs.end()) continue;
    // The freed objects' components leave the update lists while they still exist; then the
    // objects go, counting those the lists held (they were all before the others).
    DropFreedFromUpdateLists(*s);
    size_t listedFreed = 0;
    auto kept = first;
    for (auto it = first; it != objs.end(); ++it) {
      if ((*it)->_freed) {
        listedFreed += (*it)->_inUpdateLists ? 1 : 0;
      } else {
        *kept++ = std::move(*it);
      }
    }
    if (!s->_updateListDirty) s->_listedObjects -= listedFreed;
    objs.erase(kept, objs.end());
  }
}

void EngineCore::Awake(Component& c) {
  Guarded(c, "Awake", [&] { c.Awake(); });
}
// OnEnable and OnDisable come in pairs: a component gets OnDisable exactly when it has had an
// OnEnable not yet answered, whatever turned it off (disabling, deactivation or destruction).
void EngineCore::OnEnable(Component& c) {
  if (c._live) return;
  c._live = true;
  Guarded(c, "OnEnable", [&] { c.OnEnable(); });
}
void EngineCore::OnDisable(Component& c) {
  if (!c._live) return;
  c._live = false;
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}
void EngineCore::OnDestroy(Component& c) {
  Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
}

void EngineCore::DispatchTrigger(GameObject& volume, Collider& other, bool enter) {
  if (!volume._activeInHierarchy || volume._destroyPending) return;
  for (size_t i = 0; i < volume._components.size(); ++i) {
    Component& c = *volume._components[i];
    if (!c._awoken || !c._enabled || c._destroyPending) continue;
    if (enter) {
      Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); });
    } else {
      Guarded(c, "OnTriggerExit", [&] { c.OnTriggerExit(other); });
    }
  }
}

void EngineCore::ActivateComponent(Component& c) {
  if (c._destroyPending) return;
  if (!c._awoken) {
    c._awoken = true;
    Awake(c);
  }
  // Awake may have switched the component or its object off.
  if (c._enabled && c._gameObject->_activeInHierarchy) {
    OnEnable(c);
    QueueStart(c);
  }
}

void EngineCore::OnBecameActive(GameObject& go) {
  for (size_t i = 0; i < go._components.size(); ++i) {
    if (!go._activeInHierarchy) return;
    ActivateComponent(*go._components[i]);
  }
}

void EngineCore::OnBecameInactive(GameObject& go) {
  for (size_t i = 0; i < go._components.size(); ++i) {
    OnDisable(*go._components[i]);
  }
}

void EngineCore::OnEnabledChanged(Component& c) {
  GameObject* go = c._gameObject;
  if (!go || !go->_activeInHierarchy || !go->_scene || !go->_scene->isLoaded() || !c._awoken) return;
  if (c._enabled) {
    OnEnable(c);
    QueueStart(c);
  } else {
    OnDisable(c);
  }
}

void EngineCore::GoLive(Scene& scene) {
  scene._loaded = true;
  // Objects made by Awake are appended and activated by their own creation; walk those present
  // at the start. An Awake may move its object out of the scene (DontDestroyOnLoad), so walk a
  // list of them rather than the scene's own.
  std::vector<GameObject*> built;
  built.reserve(scene._objects.size());
  for (const auto& go : scene._objects) built.push_back(go.get());
  for (GameObject* go : built) {
    if (go->_activeInHierarchy && !go->_destroyPending) OnBecameActive(*go);
  }
}

void EngineCore::RequestDestroy(GameObject& go) {
  if (go._destroyPending) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  for (GameObject* o : subtree) o->_destroyPending = true;
  DestroyQueue().push_back({&go, nullptr});
}

void EngineCore::RequestDestroy(Component& c) {
  if (c._destroyPending) return;
  c._destroyPending = true;
  DestroyQueue().push_back({nullptr, &c});
}

void EngineCore::RunStarts() {
  auto& q = StartQueue();
  size_t n = q.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = q[i];
    if (!c) continue;
    if (c->_destroyPending || c->_gameObject->_destroyPending) continue;  // never starts
    if (!c->_enabled || !c->_gameObject->_activeInHierarchy) continue;    // starts when enabled
    q[i] = nullptr;
    c->_pendingStart = false;
    c->_started = true;
    Guarded(*c, "Start", [&] { c->Start(); });
  }
  // Keep those still waiting (disabled ones) in order, and the ones queued by Start calls.
  q.erase(std::remove(q.begin(), q.end(), static_cast<Component*>(nullptr)), q.end());
}

bool EngineCore::DueForUpdate(const Component& c, const Scene* scene, const GameObject& go) {
  return c._started && c._enabled && !c._destroyPending && go._activeInHierarchy && !go._destroyPending &&
         go._scene == scene;
}

void EngineCore::RebuildUpdateLists(Scene& scene) {
  scene._updateList.clear();
  scene._batchList.clear();
  scene._listedObjects = 0;
  scene._updateListDirty = false;
  ExtendUpdateLists(scene);
}

// The lists as a rebuild would make them: the objects made since come after every listed one in
// scene order, so each of their components goes to the end of _updateList or of its type's group
// (a type first seen among them starts a group at the end, in the order of first appearance).
void EngineCore::ExtendUpdateLists(Scene& scene) {
  if (scene._updateListDirty) return RebuildUpdateLists(scene);
  // Those updated in runs, in scene order; kept between calls for its capacity.
  static std::vector<Component*> batched;
  batched.clear();
  auto& objects = scene._objects;
  for (size_t i = scene._listedObjects; i < objects.size(); ++i) {
    GameObject& go = *objects[i];
    go._inUpdateLists = true;
    for (const auto& c : go._components) {
      if (!c->_type->runsUpdate) continue;
      (c->_type->updateBatch ? batched : scene._updateList).push_back(c.get());
    }
  }
  scene._listedObjects = objects.size();
  auto& list = scene._batchList;
  static std::vector<Component*> group;
  for (size_t first = 0; first < batched.size(); ++first) {
    if (!batched[first]) continue;
    const ComponentType* type = batched[first]->_type;
    group.clear();
    for (size_t j = first; j < batched.size(); ++j) {
      if (batched[j] && batched[j]->_type == type) {
        group.push_back(batched[j]);
        batched[j] = nullptr;
      }
    }
    // After the last of the type's group (groups are contiguous), or at the end.
    auto last = std::find_if(list.rbegin(), list.rend(), [type](const Component* c) { return c->_type == type; });
    list.insert(last == list.rend() ? list.end() : last.base(), group.begin(), group.end());
  }
}

// Whether taking the marked members out of `list` (grouped by type, see Scene) leaves the groups
// in the order of their types' first appearance: a group that loses its first member now starts
// later in scene order, and may belong after a group that followed it, so with more than one
// group that takes a rebuild.
template <class Gone>
bool EngineCore::DropKeepsGroupOrder(const std::vector<Component*>& list, Gone gone) {
  size_t groups = 0;
  bool firstGone = false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i == 0 || list[i]->_type != list[i - 1]->_type) {
      ++groups;
      firstGone |= gone(list[i]);
    }
  }
  return groups <= 1 || !firstGone;
}

void EngineCore::DropFreedFromUpdateLists(Scene& scene) {
  if (scene._updateListDirty) return;  // the rebuild lists them anew
  auto gone = [](const Component* c) { return c->_gameObject->_freed; };
  auto& u = scene._updateList;
  u.erase(std::remove_if(u.begin(), u.end(), gone), u.end());
  auto& b = scene._batchList;
  if (!DropKeepsGroupOrder(b, gone)) {
    scene._updateListDirty = true;
    return;
  }
  b.erase(std::remove_if(b.begin(), b.end(), gone), b.end());
}

void EngineCore::DropFromUpdateLists(Component& c) {
  GameObject& go = *c._gameObject;
  Scene* scene = go._scene;
  if (!scene || scene->_updateListDirty || !go._inUpdateLists || !c._type->runsUpdate) return;
  auto gone = [&c](const Component* x) { return x == &c; };
  auto& list = c._type->updateBatch ? scene->_batchList : scene->_updateList;
  if (c._type->updateBatch && !DropKeepsGroupOrder(list, gone)) {
    scene->_updateListDirty = true;
    return;
  }
  list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
}

void EngineCore::RunUpdates() {
  for (Scene* scene : RunningScenes()) {
    if (scene->_updateListDirty || scene->_listedObjects < scene->_objects.size()) ExtendUpdateLists(*scene);
    // Components and objects made during this pass are not started yet: the list holds every
    // component that can run now. Nothing is freed before the teardown.
    auto& list = scene->_updateList;
    for (size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      // The components live apart on the heap: ask for the one after next while this one runs.
      if (i + 2 < list.size()) Prefetch(list[i + 2]);
      if (!DueForUpdate(*c, scene, *c->_gameObject)) continue;
      Guarded(*c, "Update", [c] { c->Update(); });
    }
    RunBatchedUpdates(*scene);
  }
}

void EngineCore::RunBatchedUpdates(Scene& scene) {
  // Tested a run at a time, so that what each component's update reads is still close at hand
  // when its run is updated.
  constexpr size_t kRun = 64, kAhead = 8;
  Component* due[kRun];
  const auto& list = scene._batchList;
  const size_t n = list.size();
  for (size_t i = 0; i < n;) {
    const ComponentType* type = list[i]->_type;
    size_t count = 0;
    for (; i < n && count < kRun && list[i]->_type == type; ++i) {
      // Each component and then its object lie apart on the heap: ask for them ahead.
      if (i + 2 * kAhead < n) {
        Prefetch(&list[i + 2 * kAhead]->_gameObject);
        Prefetch(&list[i + 2 * kAhead]->_destroyPending);
      }
      if (i + kAhead < n) Prefetch(&list[i + kAhead]->_gameObject->_activeInHierarchy);
      Component* c = list[i];
      if (DueForUpdate(*c, &scene, *c->_gameObject)) due[count++] = c;
    }
    UpdateBatch batch{due, count, 0};
    while (batch.done < batch.count) {
      try {
        type->updateBatch(batch);
      } catch (const std::exception& e) {
        Log::Error(std::string("Update failed: ") + e.what(), due[batch.done]);
        ++batch.done;
      } catch (...) {
        Log::Error("Update failed with an unknown error", due[batch.done]);
        ++batch.done;
      }
    }
  }
}

void EngineCore::RunTeardown() {
  auto& q = DestroyQueue();
  // OnDestroy may destroy more; every round frees what it tore down.
  while (!q.empty()) {
    std::vector<DestroyRequest> round;
    round.swap(q);
    for (const DestroyRequest& r : round) {
      if (r.component) {
        Component& c = *r.component;
        GameObject* go = c._gameObject;
        if (go->_freed) continue;
        ForgetStart(c);
        TearDownComponent(c);
        DropFromUpdateLists(c);
        auto& comps = go->_components;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; }),
                    comps.end());
        continue;
      }
      GameObject& root = *r.object;
      if (root._freed) continue;
      std::vector<GameObject*> subtree;
      CollectSubtree(root, subtree);
      for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->_components.size(); ++i) {
          Component& c = *o->_components[i];
          ForgetStart(c);
          TearDownComponent(c);
        }
      }
      for (GameObject* o : subtree) o->_freed = true;
      if (Transform* parent = root._transform._parent) {
        auto& siblings = parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root._transform), siblings.end());
        root._transform._parent = nullptr;
        ++root._transform._poseVersion;
      }
    }
    CompactScenes();
  }
  TaskScheduler::SweepCancelled();
}

void EngineCore::RunApplicationQuit() {
  for (Scene* scene : RunningScenes()) {
    auto& objs = scene->_objects;
    for (size_t i = 0; i < objs.size(); ++i) {
      GameObject* go = objs[i].get();
      if (!go->_activeInHierarchy) continue;
      for (size_t j = 0; j < go->_components.size(); ++j) {
        Component* c = go->_components[j].get();
        if (c->_awoken) Guarded(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
      }
    }
  }
}

void EngineCore::Unload(Scene& scene) {
  for (GameObject* root : scene.GetRootGameObjects()) RequestDestroy(*root);
  RunTeardown();
  // Anything an OnDestroy made in this scene goes with it, without moments.
  for (const auto& go : scene._objects) {
    for (const auto& c : go->_components) ForgetStart(*c);
  }
  scene._objects.clear();
  scene._updateList.clear();
  scene._batchList.clear();
  scene._listedObjects = 0;
  scene._updateListDirty = true;
  scene._loaded = false;
}

void EngineCore::MoveToScene(GameObject& root, Scene& to) {
  Scene* from = root._scene;
  if (from == &to) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  auto& src = from->_objects;
  for (GameObject* o : subtree) {
    auto it = std::find_if(src.begin(), src.end(), [o](const auto& p) { return p.get() == o; });
    if (it == src.end()) continue;
    to._objects.push_back(std::move(*it));
    src.erase(it);
    o->_scene = &to;
  }
  from->_updateListDirty = true;
  to._updateListDirty = true;
}

EngineCore::SceneList EngineCore::RunningScenes() {
  SceneList list{{nullptr, nullptr}, 0};
  if (Scene* a = SceneManager::GetActiveScene(); a && a->isLoaded()) list.items[list.count++] = a;
  Scene& p = SceneManager::GetPersistentScene();
  if (!p._objects.empty()) list.items[list.count++] = &p;
  return list;
}

}  // namespace Pelmora::Platform

namespace Pelmora::Platform {

namespace {

struct CollectFields : FieldVisitor {
  std::vector<FieldRef> fields;
  void Visit(const char*, FieldRef f) override { fields.push_back(f); }
};

struct AssignFields : FieldVisitor {
  const std::vector<FieldRef>* from;
  const ObjectRemap* remap;
  size_t next = 0;
  void Visit(const char*, FieldRef f) override { CopyField(f, (*from)[next++], *remap); }
};

void CopyFields(Component& from, Component& to, const ObjectRemap& remap) {
  CollectFields src;
  src.fields.reserve(32);  // (most components declare fewer: one allocation, not one per doubling)
  from.DeclareFields(src);
  AssignFields dst;
  dst.from = &src.fields;
  dst.remap = &remap;
  to.DeclareFields(dst);
}

}  // namespace

GameObject* EngineCore::Copy(const GameObject& original, Scene& target, Transform* parent, const Vector3* position,
                             const Quaternion* rotation, ObjectRemap& remap) {
  std::vector<GameObject*> originals;
  CollectSubtree(const_cast<GameObject&>(original), originals);

  // 1. Objects, hierarchy and components, with no moments yet.
  std::vector<GameObject*> copies;
  copies.reserve(originals.size());
  for (GameObject* o : originals) {
    Transform* copyParent = o == &original ? parent : static_cast<Transform*>(remap.at(o->_transform._parent));
    GameObject* c = target.CreateGameObject(o->name());
    c->_activeSelf = o->_activeSelf;
    c->_layer = o->_layer;
    if (copyParent) {
      c->_transform._parent = copyParent;
      ++c->_transform._poseVersion;
      copyParent->_children.push_back(&c->_transform);
    }
    remap[o] = c;
    remap[&o->_transform] = &c->_transform;
    for (const auto& comp : o->_components) {
      std::unique_ptr<Component> fresh = comp->_type->create();
      Component* raw = fresh.get();
      raw->_gameObject = c;
      raw->_transform = &c->_transform;
      raw->_type = comp->_type;
      raw->_enabled = comp->_enabled;
      c->_components.push_back(std::move(fresh));
      remap[comp.get()] = raw;
    }
    copies.push_back(c);
  }

  // 2. Fields, now that every reference inside the template has its copy.
  for (size_t i = 0; i < originals.size(); ++i) {
    CopyFields(originals[i]->_transform, copies[i]->_transform, remap);
    for (size_t j = 0; j < originals[i]->_components.size(); ++j) {
      CopyFields(*originals[i]->_components[j], *copies[i]->_components[j], remap);
    }
  }
  GameObject* root = copies.front();
  if (position) root->_transform.setPosition(*position);
  if (rotation) root->_transform.setRotation(*rotation);

  // 3. Activation, in scene order.
  for (GameObject* c : copies) c->RefreshActiveFlagOnly();
  if (target.isLoaded()) {
    for (GameObject* c : copies) {
      if (c->_activeInHierarchy && !c->_destroyPending && !c->_freed) OnBecameActive(*c);
    }
  }
  return root;
}

}  // namespace Pelmora::Platform

#pragma once
// A pool of scene components: idle ones wait deactivated on a stack and are handed out again,
// re-parented and activated; a fresh copy of the template is made when none is idle. Every 600
// frames the idle objects that were never needed during the period are destroyed.
//
// The pool is plain state, not a scene object, and may outlive the scene of its objects: an idle
// object destroyed with its scene reads absent and is skipped, never handed out again.

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Pelmora::Managers {

// The untyped pool behind ObjectPool<T>.
class ComponentPool {
 public:
  // Frames between two trims; 600 (about 10 s at 60 frames per second, not speed-modified).
  static constexpr int kTrimPeriodFrames = 600;

  // An empty pool with its mark at -1; starts the trimming task.
  ComponentPool();
  // Ends the trimming task.
  ~ComponentPool();
  ComponentPool(const ComponentPool&) = delete;
  ComponentPool& operator=(const ComponentPool&) = delete;

  // An idle object re-parented under `parent` (world pose kept) and activated; a new copy of
  // `original` when none is idle.
  Platform::Component* Get(const Platform::Component* original, Platform::Transform* parent);
  // A copy of `original` as a child of `parent` (local pose kept), activated; not recorded.
  Platform::Component* CreateNew(const Platform::Component* original, Platform::Transform* parent);
  // Deactivates `obj` and puts it on the stack; its parent stays. Must have come from this pool,
  // once.
  void Release(Platform::Component* obj);

  // Idle objects on the stack, absent ones included until the next Get or trim drops them.
  size_t idleCount() const { return _stack.size(); }
  // The trimming mark: -1 when nothing was taken since the last trim, else the lowest number of
  // idle objects left right after a take.
  int32_t saveToDestroyCount() const { return _saveToDestroyCount; }
  // Spare room of the stack's storage.
  size_t capacity() const { return _stack.capacity(); }
  // One trim, as the task runs it at the end of each period.
  void Trim();

 private:
  Platform::Task ManagePool();
  void DropAbsent();

  std::vector<Platform::Ref<Platform::Component>> _stack;  // top is the back
  int32_t _saveToDestroyCount = -1;
  Platform::CancellationSource _life;  // cancelled when the pool is discarded
};

// The typed face of the pool. T is a component type; it need not be complete where the pool is
// only created or discarded.
template <class T>
class ObjectPool : public ComponentPool {
 public:
  T* Get(const T* obj, Platform::Transform* parent) { return static_cast<T*>(ComponentPool::Get(obj, parent)); }
  T* CreateNew(const T* obj, Platform::Transform* parent) {
    return static_cast<T*>(ComponentPool::CreateNew(obj, parent));
  }
  void Release(T* obj) { ComponentPool::Release(obj); }
};

}  // namespace Pelmora::Managers

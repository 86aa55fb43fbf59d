#pragma once
// Component: behaviour attached to a GameObject. The engine calls its moments in a fixed order
// (see Scene and Application): Awake then OnEnable when its object first becomes active, Start
// at the beginning of the frame after, Update every frame while active and enabled, OnDisable
// when it stops being active and enabled, OnDestroy at the end of the frame of its destruction.

#include <memory>
#include <type_traits>

#include "platform/engine/fields.h"
#include "platform/engine/object.h"
#include "platform/tasks/cancellation.h"

namespace Pelmora::Platform {

class Component;
class GameObject;
class Transform;
class Collider;

// A run of components of one type that the frame updates with one call (see ComponentType).
struct UpdateBatch {
  Component* const* items = nullptr;  // the components due for their Update now, in scene order
  size_t count = 0;                   // number of items
  size_t done = 0;                    // items updated so far: the call advances it past each one it has finished
};
using UpdateBatchFunction = void (*)(UpdateBatch& batch);

// How to create a component of one concrete type; one per type, made on first use.
struct ComponentType {
  std::unique_ptr<Component> (*create)();
  // Whether the type has an Update of its own; the frame skips the others.
  bool runsUpdate;
  // Set for a type T that declares `template <class U> static void UpdateBatched(UpdateBatch&)`
  // (null otherwise): its components get no Update call each. After the other components of
  // their scene, the frame hands those due (tested as for Update) to UpdateBatched<T>, a run of
  // them at a time, which must update each exactly as its Update would. It may not switch off
  // or destroy another component of its own run. One that throws is logged as a failed Update
  // and the run goes on with the next component.
  UpdateBatchFunction updateBatch;
};

template <class T>
constexpr bool OverridesUpdate();

template <class T>
constexpr UpdateBatchFunction UpdateBatchOf() {
  if constexpr (requires { &T::template UpdateBatched<T>; }) {
    return &T::template UpdateBatched<T>;
  } else {
    return nullptr;
  }
}

template <class T>
const ComponentType& ComponentTypeOf() {
  static const ComponentType type{[]() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
                                  OverridesUpdate<T>(), UpdateBatchOf<T>()};
  return type;
}

class Component : public Object {
 public:
  Component() = default;

  // The object this component is attached to; never null once attached.
  GameObject* gameObject() const { return _gameObject; }
  Transform* transform() const { return _transform; }
  const std::string& name() const override;

  // Whether this component runs while its object is active; true. Switching it calls
  // OnEnable / OnDisable when the object is active.
  bool enabled() const { return _enabled; }
  void setEnabled(bool value);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Cancelled when this component is destroyed, just before OnDestroy.
  CancellationToken destroyCancellationToken();

  // A component of type T on the same object, or null.
  template <class T>
  T* GetComponent() const;

  // Lists the designer-set fields in declaration order; derived types call their base first.
  virtual void DeclareFields(FieldVisitor& fields) { (void)fields; }

  // The type of this component, for copying; set when it is attached.
  const ComponentType* type() const { return _type; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }

 private:
  friend class GameObject;
  friend class EngineCore;

  GameObject* _gameObject = nullptr;
  Transform* _transform = nullptr;  // the object's, cached when attached
  const ComponentType* _type = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _live = false;  // OnEnable called and not yet answered by OnDisable
  bool _started = false;
  bool _pendingStart = false;                          // in the engine's start queue
  bool _destroyPending = false;                        // destroyed this frame, torn down at its end
  std::unique_ptr<CancellationSource> _destroySource;  // made on first request
};

namespace Detail {
// Names T's Update from a derived class, where the protected member may be named: the type of
// &UpdateProbe::Update is a pointer to a member of the class that declared it.
template <class T>
struct UpdateProbe : T {
  static constexpr bool value = !std::is_same_v<decltype(&UpdateProbe::Update), void (Component::*)()>;
};
}  // namespace Detail

template <class T>
constexpr bool OverridesUpdate() {
  if constexpr (std::is_final_v<T>) {
    return true;  // cannot be probed; assume it has one
  } else {
    return Detail::UpdateProbe<T>::value;
  }
}

}  // namespace Pelmora::Platform

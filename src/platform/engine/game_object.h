#pragma once
// GameObject: a named scene object with a Transform and a list of components.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/layers.h"
#include "platform/engine/transform.h"

namespace Pelmora::Platform {

class Scene;

class GameObject : public Object {
 public:
  // A new root object in `scene`, or in the active scene when null.
  static GameObject* Create(std::string name, Scene* scene = nullptr);

  Transform* transform() { return &_transform; }
  const Transform* transform() const { return &_transform; }
  // The scene that owns this object.
  Scene* scene() const { return _scene; }

  // Own activation flag; true.
  bool activeSelf() const { return _activeSelf; }
  // Active itself and every parent active.
  bool activeInHierarchy() const { return _activeInHierarchy; }
  // Switching calls OnEnable / OnDisable on the components of every object whose
  // activeInHierarchy changes (Awake first at the first activation).
  void SetActive(bool value);

  // The object's layer, 0..31; 0. Copies of a template keep it.
  int layer() const { return _layer; }
  // Throws std::out_of_range for a layer outside 0..31.
  void setLayer(int layer);

  // Attaches a new T; on an active object of a loaded scene it gets Awake and OnEnable at once.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>(), ComponentTypeOf<T>()));
  }
  Component* AddComponent(std::unique_ptr<Component> component, const ComponentType& type);

  // The first component of type T on this object (its Transform included), or null.
  template <class T>
  T* GetComponent() const;
  // The first T on this object or its descendants, pre-order; inactive ones only on request.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // In attachment order; the Transform is not in this list.
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

  // Destroyed this frame and torn down at its end.
  bool destroyPending() const { return _destroyPending; }

  explicit GameObject(std::string name);

 private:
  friend class EngineCore;
  friend class Scene;
  friend class Transform;

  // Recomputes activeInHierarchy after the parent changed (the transform calls it).
  void OnParentChanged();

  void RefreshActive(bool runMoments);
  // Recomputes activeInHierarchy of this object alone from its parent, without moments.
  void RefreshActiveFlagOnly() {
    const Transform* p = _transform.parent();
    _activeInHierarchy = _activeSelf && (!p || p->gameObject()->_activeInHierarchy);
  }

  Transform _transform;
  std::vector<std::unique_ptr<Component>> _components;
  Scene* _scene = nullptr;
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _destroyPending = false;
  bool _freed = false;          // torn down; removed from its scene at the end of the teardown round
  bool _inUpdateLists = false;  // its scene's update lists hold its components (see Scene)
};

// Destroys the object (with its children) or the component at the end of the current frame.
// Until then it stays present but gets no Start or Update.
void Destroy(GameObject* object);
void Destroy(Component* component);

namespace Detail {
// `c` as a T, or null. Whether a class of component is a T is learnt at its first cast and kept,
// in a few slots per T chosen by the address of the class's type_info: a dynamic_cast that fails
// compares class names all along the hierarchy, and most casts in a lookup fail.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    struct Known {
      const std::type_info* type = nullptr;
      bool isT = false;
    };
    static Known known[16];
    const std::type_info* type = &typeid(*c);
    // The address spread over the slots (the top 4 bits of its product with 2^64 / golden ratio).
    const uint64_t spread = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
    Known& slot = known[spread >> 60];
    if (slot.type == type) return slot.isT ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    slot = {type, t != nullptr};
    return t;
  } else {
    return dynamic_cast<T*>(c);
  }
}
}  // namespace Detail

template <class T>
T* GameObject::GetComponent() const {
  if constexpr (std::is_base_of_v<T, Transform>) {
    return const_cast<Transform*>(&_transform);
  } else {
    for (const auto& c : _components) {
      if (auto* t = Detail::ComponentAs<T>(c.get())) return t;
    }
    return nullptr;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const Transform* child : _transform.children()) {
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : _components) {
    if (auto* t = Detail::ComponentAs<T>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

}  // namespace Pelmora::Platform

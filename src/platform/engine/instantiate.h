#pragma once
// Copies of templates. Every declared field of every component is copied; references to objects
// inside the template point to the copy's own objects, references to anything else are kept.
// The copy joins the scene of `parent` (the active scene for a root) as the last objects in scene
// order; in a loaded scene its components get Awake and OnEnable inside the call and Start at the
// start of the next frame.

#include "platform/engine/game_object.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace Pelmora::Platform {

GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
// The copy's root placed at the world `position` and `rotation`.
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// Copies the object of a template component and returns the copy's matching component.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

namespace Detail {
// Copies `original`'s object; returns the copy of `component` (which must sit in the template).
Component* InstantiateWith(const Component* component, const Vector3* position, const Quaternion* rotation,
                           Transform* parent);
}  // namespace Detail

template <class T>
T* Instantiate(const T* original, Transform* parent) {
  return static_cast<T*>(Detail::InstantiateWith(original, nullptr, nullptr, parent));
}

template <class T>
T* Instantiate(const T* original, Vector3 position, Quaternion rotation, Transform* parent) {
  return static_cast<T*>(Detail::InstantiateWith(original, &position, &rotation, parent));
}

}  // namespace Pelmora::Platform

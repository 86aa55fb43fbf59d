/*
 * Turns the public copy calls into one EngineCore::Copy call: the target scene is settled first,
 * then the copy is made while a remap from template objects to their copies is filled. The
 * GameObject overloads drop that remap on return; the component one reads it to find its
 * counterpart in the copy.
 */
#include "platform/engine/instantiate.h"

#include <stdexcept>

#include "platform/engine/engine_core_internal.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"

namespace Pelmora::Platform {

namespace {

Scene& TargetScene(Transform* parent, const std::string& what) {
  // A parent's own scene wins over the active one.
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  if (!scene) throw std::logic_error("Instantiate(\"" + what + "\"): there is no active scene");
  return *scene;
}

GameObject* CopyOf(const GameObject* original, const Vector3* position, const Quaternion* rotation, Transform* parent,
                   ObjectRemap& remap) {
  if (!original) throw std::invalid_argument("Instantiate: the template is absent");
  return EngineCore::Copy(*original, TargetScene(parent, original->name()), parent, position, rotation, remap);
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
  ObjectRemap remap;
  return CopyOf(original, nullptr, nullptr, parent, remap);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
  ObjectRemap remap;
  return CopyOf(original, &position, &rotation, parent, remap);
}

Component* Detail::InstantiateWith(const Component* component, const Vector3* position, const Quaternion* rotation,
                                   Transform* parent) {
  if (!component) throw std::invalid_argument("Instantiate: the template is absent");
  ObjectRemap remap;
  CopyOf(component->gameObject(), position, rotation, parent, remap);
  // Relies on Copy having entered this component in the map; at() throws std::out_of_range if it
  // did not.
  return static_cast<Component*>(remap.at(component));
}

}  // namespace Pelmora::Platform

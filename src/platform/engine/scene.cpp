/*
 * Creates objects into a scene's owning list and searches that list in order. New objects go at
 * the end, which the update lists rely on to tell listed objects from newer ones.
 */
#include "platform/engine/scene.h"

#include <stdexcept>

#include "platform/engine/game_object.h"

namespace Pelmora::Platform {

Scene::Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}

// Defined here because destroying the unique_ptr list needs the complete GameObject type.
Scene::~Scene() = default;

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
  if (parent && parent->gameObject()->scene() != this) {
    throw std::logic_error("Scene::CreateGameObject(\"" + name + "\"): the parent belongs to another scene");
  }
  auto go = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = go.get();
  // Set before SetParent, whose activity refresh reads the object's scene.
  raw->_scene = this;
  // Appended: the update lists take its components before the next update pass.
  _objects.push_back(std::move(go));
  if (parent) {
    raw->_transform.SetParent(parent, false);
  }
  return raw;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  for (const auto& go : _objects) {
    if (!go->transform()->parent()) out.push_back(go.get());
  }
  return out;
}

GameObject* Scene::Find(std::string_view name) const {
  for (const auto& go : _objects) {
    // A torn-down object stays listed until its teardown round ends, so it is skipped.
    if (go->name() == name && !go->_freed) return go.get();
  }
  return nullptr;
}

}  // namespace Pelmora::Platform

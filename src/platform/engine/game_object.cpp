#include "platform/engine/game_object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/engine_core_internal.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"

namespace Pelmora::Platform {

GameObject::GameObject(std::string name) {
  _name = std::move(name);
  _transform._gameObject = this;
  _transform._transform = &_transform;
  _transform._type = &ComponentTypeOf<Transform>();
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
  if (!scene) scene = SceneManager::GetActiveScene();
  if (!scene) throw std::logic_error("GameObject::Create(\"" + name + "\"): there is no active scene");
  return scene->CreateGameObject(std::move(name));
}

void GameObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  _activeSelf = value;
  RefreshActive(true);
}

void GameObject::setLayer(int layer) {
  CheckLayer(layer, ("GameObject \"" + _name + "\".layer").c_str());
  _layer = layer;
}

void GameObject::OnParentChanged() { RefreshActive(true); }

void GameObject::RefreshActive(bool runMoments) {
  const Transform* p = _transform.parent();
  bool now = _activeSelf && (!p || p->gameObject()->_activeInHierarchy);
  if (now != _activeInHierarchy) {
    _activeInHierarchy = now;
    if (runMoments && _scene && _scene->isLoaded() && !_freed) {
      if (now) {
        EngineCore::OnBecameActive(*this);
      } else {
        EngineCore::OnBecameInactive(*this);
      }
    }
  }
  // A moment above may have re-parented children; walk a snapshot, on the stack for the usual
  // few children so that switching a pooled object costs no allocation.
  const std::vector<Transform*>& children = _transform.children();
  constexpr size_t kInline = 16;
  if (children.size() <= kInline) {
    Transform* snapshot[kInline];
    const size_t n = children.size();
    std::copy(children.begin(), children.end(), snapshot);
    for (size_t i = 0; i < n; ++i) snapshot[i]->gameObject()->RefreshActive(runMoments);
    return;
  }
  std::vector<Transform*> copy = children;
  for (Transform* child : copy) child->gameObject()->RefreshActive(runMoments);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component, const ComponentType& type) {
  Component* c = component.get();
  c->_gameObject = this;
  c->_transform = &_transform;
  c->_type = &type;
  _components.push_back(std::move(component));
  // An object made since the lists were built joins them whole; one already in them is out of
  // place at the end, and the lists are built anew.
  if (_scene && _inUpdateLists) _scene->_updateListDirty = true;
  if (_activeInHierarchy && _scene && _scene->isLoaded() && !_destroyPending) EngineCore::ActivateComponent(*c);
  return c;
}

void Destroy(GameObject* object) {
  if (object) EngineCore::RequestDestroy(*object);
}

void Destroy(Component* component) {
  if (!component) return;
  if (auto* t = dynamic_cast<Transform*>(component)) {
    Destroy(t->gameObject());
    return;
  }
  EngineCore::RequestDestroy(*component);
}

}  // namespace Pelmora::Platform

#pragma once
// Scene: owns a list of GameObjects in scene order (file order, then creation order).
//
// A scene made directly is not loaded: it holds templates, and nothing in it ever runs. The
// scene manager builds loaded scenes: first their objects and fields, then Awake and OnEnable for
// every active object in order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Pelmora::Platform {

class GameObject;
class Transform;
class Component;

class Scene {
 public:
  explicit Scene(std::string name = "", int buildIndex = -1);
  // Frees every object without calling any moment.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return _name; }
  // The build number it was registered under; -1 for a template holder.
  int buildIndex() const { return _buildIndex; }
  // Whether its objects run (Awake, Start, Update ...).
  bool isLoaded() const { return _loaded; }

  // A new object, a root or a child of `parent` (which must belong to this scene).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
  std::vector<GameObject*> GetRootGameObjects() const;
  // The first object with this name in scene order, or null.
  GameObject* Find(std::string_view name) const;

 private:
  friend class EngineCore;
  friend class GameObject;

  std::string _name;
  int _buildIndex;
  bool _loaded = false;
  std::vector<std::unique_ptr<GameObject>> _objects;
  // Components that have an Update, in scene order. Before the update pass, the components of
  // objects made since are appended, those torn down have been taken out as they went, and any
  // other change (a component added to an object already listed, a move between scenes)
  // rebuilds both lists.
  std::vector<Component*> _updateList;
  // Components updated in runs (their type has an updateBatch), grouped by type in the order
  // the types first appear, each group in scene order; kept with _updateList.
  std::vector<Component*> _batchList;
  // The first _listedObjects objects are those whose components the lists hold; the objects
  // after them were made since (objects are only ever appended).
  size_t _listedObjects = 0;
  bool _updateListDirty = true;
};

}  // namespace Pelmora::Platform

#pragma once
// The one list of component types that data files may name. A data file names a component by
// its type name here ("DragonSpawner", "SphereCollider"); its fields are the ones the type
// declares in DeclareFields, the same that Instantiate copies.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace Pelmora::Content {

class ComponentRegistry {
 public:
  // Adds T under `name`; a second registration of a name replaces the first.
  template <class T>
  void Register(std::string name) {
    Add(std::move(name), Platform::ComponentTypeOf<T>());
  }
  void Add(std::string name, const Platform::ComponentType& type);

  // The type registered under `name`, or null.
  const Platform::ComponentType* Find(std::string_view name) const;
  // The name `type` was registered under, or "" when it was not.
  std::string_view NameOf(const Platform::ComponentType* type) const;
  // Every registered name, sorted.
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, const Platform::ComponentType*, std::less<>> _byName;
  std::map<const Platform::ComponentType*, std::string> _names;
};

// Every component type of the game and the engine layer that data may use; built on first use.
const ComponentRegistry& GameComponents();

}  // namespace Pelmora::Content

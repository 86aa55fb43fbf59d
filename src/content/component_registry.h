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

  // Names a data file may write for the values 0, 1, 2 ... of an enumeration field.
  void AddEnumNames(std::string typeName, std::string field, std::vector<std::string> names);
  // The value names of `field` of `typeName`, or null when it has none.
  const std::vector<std::string>* EnumNames(std::string_view typeName, std::string_view field) const;

 private:
  std::map<std::string, const Platform::ComponentType*, std::less<>> _byName;
  std::map<const Platform::ComponentType*, std::string> _names;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>, std::less<>> _enums;
};

// Every component type of the game and the engine layer that data may use; built on first use.
const ComponentRegistry& GameComponents();

}  // namespace Pelmora::Content

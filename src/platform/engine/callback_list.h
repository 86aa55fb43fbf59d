#pragma once
// A designer-set list of calls: each names a target component and one of its operations. The
// content loader fills it like any other field; an operation is registered once per component
// type, by name, and also serves the types derived from it.

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/object.h"

namespace Pelmora::Platform {

// One call of a CallbackList.
struct PersistentCall {
  Ref<Component> target;  // whose operation runs; none
  std::string operation;  // the registered name of the operation; empty

  void DeclareFields(FieldVisitor& fields);
};

class CallbackList {
 public:
  std::vector<PersistentCall> calls;  // designer-set, run in this order; empty

  // Runs every call in order. A call whose target is gone is skipped; a name that is not an
  // operation of the target's type is written to the log as an error and skipped.
  void Invoke() const;

  // Registers `operation` under `name` for components of type T and its derived types. A name
  // registered again for the same type replaces the earlier one.
  template <class T>
  static void RegisterOperation(std::string name, void (T::*operation)()) {
    Register(
        std::move(name), typeid(T).name(),
        [](const Component& target) { return dynamic_cast<const T*>(&target) != nullptr; },
        [operation](Component& target) { (static_cast<T&>(target).*operation)(); });
  }
  // Whether `name` is a registered operation of `target`'s type (for the content loader's checks).
  static bool HasOperation(const Component& target, std::string_view name);

  void DeclareFields(FieldVisitor& fields);

 private:
  using Accepts = bool (*)(const Component& target);
  using Operation = std::function<void(Component& target)>;
  static void Register(std::string name, const char* typeName, Accepts accepts, Operation operation);
};

}  // namespace Pelmora::Platform

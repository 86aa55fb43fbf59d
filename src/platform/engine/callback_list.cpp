#include "platform/engine/callback_list.h"

#include "platform/log/log.h"

namespace Pelmora::Platform {

namespace {

struct Registration {
  std::string name;
  std::string typeName;  // for replacing a registration of the same type
  bool (*accepts)(const Component&);
  std::function<void(Component&)> operation;
};

// Definitions, not state: they live for the process and are not reset with the engine.
std::vector<Registration>& Registry() {
  static std::vector<Registration> registry;
  return registry;
}

// The registration of `name` that takes `target`: the last one registered wins, so a derived
// type's own operation overrides its base's.
const Registration* Find(const Component& target, std::string_view name) {
  const auto& registry = Registry();
  for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
    if (it->name == name && it->accepts(target)) return &*it;
  }
  return nullptr;
}

}  // namespace

void PersistentCall::DeclareFields(FieldVisitor& fields) {
  fields("target", target);
  fields("operation", operation);
}

void CallbackList::Register(std::string name, const char* typeName, Accepts accepts, Operation operation) {
  for (Registration& r : Registry()) {
    if (r.name == name && r.typeName == typeName) {
      r.operation = std::move(operation);
      return;
    }
  }
  Registry().push_back({std::move(name), typeName, accepts, std::move(operation)});
}

bool CallbackList::HasOperation(const Component& target, std::string_view name) {
  return Find(target, name) != nullptr;
}

void CallbackList::Invoke() const {
  // A copy: a call may change the list it belongs to.
  const std::vector<PersistentCall> snapshot = calls;
  for (const PersistentCall& call : snapshot) {
    Component* target = call.target.Get();
    if (!target) continue;
    const Registration* r = Find(*target, call.operation);
    if (!r) {
      Log::Error("\"" + call.operation + "\" is not an operation of the component on " + target->name(), target);
      continue;
    }
    const auto operation = r->operation;  // the operation may register others
    operation(*target);
  }
}

void CallbackList::DeclareFields(FieldVisitor& fields) { fields("calls", calls); }

}  // namespace Pelmora::Platform

#include "core/object_pool.h"

#include "platform/engine/game_object.h"
#include "platform/engine/instantiate.h"

namespace Pelmora::Managers {

using namespace Platform;

ComponentPool::ComponentPool() { ManagePool(); }

ComponentPool::~ComponentPool() { _life.Cancel(); }

void ComponentPool::DropAbsent() {
  // Idle objects that went with their scene are no longer in the pool: neither handed out nor
  // counted in the mark.
  std::erase_if(_stack, [](const Ref<Component>& c) { return !c; });
}

Component* ComponentPool::Get(const Component* original, Transform* parent) {
  DropAbsent();
  if (_stack.empty()) return CreateNew(original, parent);
  Component* obj = _stack.back().Get();
  _stack.pop_back();
  obj->transform()->SetParent(parent, true);
  obj->gameObject()->SetActive(true);
  auto left = static_cast<int32_t>(_stack.size());
  if (_saveToDestroyCount == -1 || left < _saveToDestroyCount) _saveToDestroyCount = left;
  return obj;
}

Component* ComponentPool::CreateNew(const Component* original, Transform* parent) {
  Component* copy = Detail::InstantiateWith(original, nullptr, nullptr, parent);
  copy->gameObject()->SetActive(true);
  return copy;
}

void ComponentPool::Release(Component* obj) {
  if (!obj) return;
  obj->gameObject()->SetActive(false);
  _stack.emplace_back(obj);
}

void ComponentPool::Trim() {
  DropAbsent();
  if (static_cast<int32_t>(_stack.size()) <= _saveToDestroyCount) return;  // the mark carries over
  for (int32_t i = 0; i < _saveToDestroyCount && !_stack.empty(); ++i) {
    Component* obj = _stack.back().Get();
    _stack.pop_back();
    Destroy(obj->gameObject());
  }
  _stack.shrink_to_fit();
  _saveToDestroyCount = -1;
}

Task ComponentPool::ManagePool() {
  CancellationToken life = _life.Token();
  for (;;) {
    // A discarded pool cancels the wait: the task ends here without touching it.
    co_await Frames(kTrimPeriodFrames, life);
    Trim();
  }
}

}  // namespace Pelmora::Managers

#pragma once
// Owns the one pool of the game: the floating money texts of the income payments.

#include <memory>

#include "platform/engine/component.h"
#include "shell/object_pool.h"

namespace Pelmora::Animation {
class UIMoneyAnouncer;
}

namespace Pelmora::Managers {

class PoolManager : public Platform::Component {
 public:
  // The pool of floating money texts; a new, empty one each time a PoolManager is created (the
  // previous one is discarded with its trimming task). Absent before the first and after a
  // reset of the engine.
  static ObjectPool<Animation::UIMoneyAnouncer>* moneyUIAnimationObjectPool() { return Pool().get(); }

 protected:
  void Awake() override;

 private:
  static std::unique_ptr<ObjectPool<Animation::UIMoneyAnouncer>>& Pool();
};

}  // namespace Pelmora::Managers

#pragma once
// Owns the one pool of the game: the floating money texts of the income payments. It sits with
// the HUD, whose money points are its only users.

#include <memory>

#include "core/object_pool.h"
#include "platform/engine/component.h"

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

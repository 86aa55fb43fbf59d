/*
 * Holds the pool in a function-local static, which Awake replaces with a new one and a scene
 * manager reset empties.
 */
#include "shell/pool_manager.h"

#include "platform/engine/scene_manager.h"

namespace Pelmora::Managers {

std::unique_ptr<ObjectPool<Animation::UIMoneyAnouncer>>& PoolManager::Pool() {
  static std::unique_ptr<ObjectPool<Animation::UIMoneyAnouncer>> pool;
  // A static initialiser, so the hook is added once, on the first call.
  static const bool hooked = (Platform::SceneManager::AddResetHook([] { pool.reset(); }), true);
  (void)hooked;
  return pool;
}

void PoolManager::Awake() { Pool() = std::make_unique<ObjectPool<Animation::UIMoneyAnouncer>>(); }

}  // namespace Pelmora::Managers

#include "hud/pool_manager.h"

#include "hud/ui_money_anouncer.h"
#include "platform/engine/engine.h"

namespace Pelmora::Managers {

namespace {
std::unique_ptr<ObjectPool<Animation::UIMoneyAnouncer>> g_pool;
// A reset of the engine discards the pool with the scenes it served.
const bool kPoolResets = Platform::Engine::AddResetHook([] { g_pool.reset(); });
}  // namespace

std::unique_ptr<ObjectPool<Animation::UIMoneyAnouncer>>& PoolManager::Pool() { return g_pool; }

void PoolManager::Awake() { Pool() = std::make_unique<ObjectPool<Animation::UIMoneyAnouncer>>(); }

}  // namespace Pelmora::Managers

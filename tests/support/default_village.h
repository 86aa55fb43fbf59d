#pragma once
// The default village of data/ run headless from a returning player's store: at a chosen arena
// with a number of dragons of one tier, shared by the tests and benchmarks of the away income.

#include <cstdint>
#include <functional>
#include <memory>

#include "app/game_session.h"
#include "content/data_set.h"
#include "platform/prefs/prefs_store.h"

class DragonSpawner;
class GameBalanceManager;
class PathesData;

namespace Pelmora::Testing {

// A store that has played before: at arena `arena` (0-based) with `dragons` dragons of `tier`.
std::unique_ptr<Platform::PrefsBackend> ReturningStore(int32_t arena, int32_t tier, int32_t dragons, double money = 0);

// The dragons that fill every path of the village's last arena (33 in the default data).
int32_t LastArenaCapacity(Content::DataSet& data, int32_t& arenas);

// A session of the default village (build number 1 straight away) on `store`, with `clock` as
// its wall clock (the system clock when empty).
std::unique_ptr<App::GameSession> VillageSession(const std::shared_ptr<Content::DataSet>& data,
                                                 std::unique_ptr<Platform::PrefsBackend> store, uint64_t seed = 1,
                                                 std::function<double()> clock = {});

// The spawner, its current path set and the balance manager of the running village.
DragonSpawner* FindSpawner();
PathesData* CurrentPathSet();
GameBalanceManager* FindBalance();

}  // namespace Pelmora::Testing

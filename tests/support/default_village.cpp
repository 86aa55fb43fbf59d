/*
 * Prepares and inspects a village run for tests. ReturningStore fills a memory store,
 * VillageSession takes it over and opens the village on it, and the finders then search the active
 * scene, giving null when there is no scene or no match. LastArenaCapacity needs no session: it
 * builds a scene of its own and reads the path limits from it.
 */
#include "support/default_village.h"

#include <algorithm>
#include <string>

#include "core/constants.h"
#include "economy/game_balance_manager.h"
#include "economy/upgrade_keys.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "world/dragon_spawner.h"
#include "world/pathes_data.h"

namespace Pelmora::Testing {

using namespace Platform;

std::unique_ptr<PrefsBackend> ReturningStore(int32_t arena, int32_t tier, int32_t dragons, double money) {
  auto store = std::make_unique<MemoryPrefs>();
  store->SetInt(Constants::IS_FIRST_PLAY, 1);
  store->SetInt(Constants::ARENA_LEVEL, arena);
  store->SetInt(Constants::TrucksWithLevelCountKey(tier), dragons);
  // Money is saved as the text of a whole number: 12.9 becomes "12". The amount must fit into 64
  // bits.
  store->SetString(Constants::CURRENCY, std::to_string(static_cast<int64_t>(money)));
  return store;
}

int32_t LastArenaCapacity(Content::DataSet& data, int32_t& arenas) {
  Scene village{"Village"};
  data.BuildScene(1, village);
  int32_t dragons = 0;
  // Set before the search, so a village without a spawner reports 0 arenas and 0 dragons.
  arenas = 0;
  for (const auto& go : village.objects()) {
    if (auto* spawner = go->GetComponent<DragonSpawner>()) {
      arenas = static_cast<int32_t>(spawner->pathesData.size());
      if (arenas > 0 && spawner->pathesData.back()) {
        for (const auto& path : spawner->pathesData.back()->TrackPathes()) dragons += path ? path->maxTracksCount : 0;
      }
    }
  }
  return dragons;
}

std::unique_ptr<App::GameSession> VillageSession(const std::shared_ptr<Content::DataSet>& data,
                                                 std::unique_ptr<PrefsBackend> store, uint64_t seed,
                                                 std::function<double()> clock) {
  App::SessionOptions options;
  options.seed = seed;
  options.wallClock = std::move(clock);
  options.store = std::move(store);
  return std::make_unique<App::GameSession>(
      [data] {
        Content::RegisterScenes(data);
        SceneManager::LoadScene(1);
      },
      std::move(options));
}

namespace {
template <class T>
T* FindFirst() {
  Scene* scene = SceneManager::GetActiveScene();
  if (!scene) return nullptr;
  for (const auto& go : scene->objects()) {
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}
}  // namespace

DragonSpawner* FindSpawner() { return FindFirst<DragonSpawner>(); }
GameBalanceManager* FindBalance() { return FindFirst<GameBalanceManager>(); }
PathesData* CurrentPathSet() {
  DragonSpawner* spawner = FindSpawner();
  return spawner ? spawner->CurrentPathes() : nullptr;
}

}  // namespace Pelmora::Testing

// The simulation's speed on the late game: the default village at its last arena with every
// dragon path full of tier-5 dragons, the greedy bot playing, the in-memory store, one core.
// The counter "sim_x" is simulated seconds per wall second (the goal is at least 600).

#include <benchmark/benchmark.h>

#include <memory>

#include "app/bot.h"
#include "app/game_session.h"
#include "content/data_set.h"
#include "core/constants.h"
#include "economy/upgrade_keys.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "world/dragon_spawner.h"
#include "world/pathes_data.h"

using namespace Pelmora;

namespace {

// A returning player's store at the village's last arena, its paths full of tier-5 dragons.
std::unique_ptr<Platform::PrefsBackend> LateGameStore(Content::DataSet& data) {
  Platform::Scene village{"Village"};
  data.BuildScene(1, village);
  int32_t arenas = 0, dragons = 0;
  for (const auto& go : village.objects()) {
    if (auto* spawner = go->GetComponent<DragonSpawner>()) {
      arenas = static_cast<int32_t>(spawner->pathesData.size());
      if (arenas > 0 && spawner->pathesData.back()) {
        for (const auto& path : spawner->pathesData.back()->TrackPathes()) dragons += path ? path->maxTracksCount : 0;
      }
    }
  }
  auto store = std::make_unique<Platform::MemoryPrefs>();
  store->SetInt(Constants::IS_FIRST_PLAY, 1);
  store->SetInt(Constants::ARENA_LEVEL, std::max(arenas - 1, 0));
  store->SetInt(Constants::TrucksWithLevelCountKey(5), dragons);
  store->SetString(Constants::CURRENCY, "1000000");
  return store;
}

void BM_SimLateGame(benchmark::State& state) {
  Platform::Log::SetSink({});
  std::shared_ptr<Content::DataSet> data;
  try {
    data = Content::LoadDataSet();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  App::SessionOptions options;
  options.store = LateGameStore(*data);
  App::GameSession session(
      [&] {
        Content::RegisterScenes(data);
        Platform::SceneManager::LoadScene(1);
      },
      std::move(options));
  App::Bot bot(App::BotKind::Greedy);
  constexpr int kFrames = 60 * 60;  // one simulated minute per iteration
  session.Step(60);                 // every Start has run and the dragons are rebuilt
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      session.Step(1);
      bot.Act(session);
    }
  }
  int dragons = 0;
  for (int d : session.Progress().dragons) dragons += d;
  state.counters["dragons"] = dragons;
  state.counters["sim_x"] =
      benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  Platform::Log::SetSink(Platform::Log::WriteToStderr);
}
BENCHMARK(BM_SimLateGame)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

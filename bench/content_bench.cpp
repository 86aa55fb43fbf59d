// The default village from its data: the scene load as the game does it (build, then Awake and
// OnEnable of everything, the first dragon and the farmers made at the first frame's Start), the
// build alone (objects, fields, paths sampled), and the whole check that check-data runs.

#include <benchmark/benchmark.h>

#include "content/data_set.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"

namespace {

using Pelmora::Content::DataSet;

void BM_BuildVillage(benchmark::State& state) {
  std::shared_ptr<DataSet> data = DataSet::Load();
  for (auto _ : state) {
    Pelmora::Platform::Scene scene("Village", 1);
    data->BuildScene(1, scene);
    benchmark::DoNotOptimize(scene.objects().size());
  }
}
BENCHMARK(BM_BuildVillage)->Unit(benchmark::kMillisecond);

void BM_LoadVillageScene(benchmark::State& state) {
  using namespace Pelmora::Platform;
  std::shared_ptr<DataSet> data = DataSet::Load();
  LogCapture quiet;  // the state changes and effects write to the log
  for (auto _ : state) {
    state.PauseTiming();
    Engine::Reset();
    PrefsStore::Use(std::make_unique<MemoryPrefs>());
    Pelmora::Content::RegisterScenes(data);
    state.ResumeTiming();
    SceneManager::LoadScene(1);
    Application::RunFrame();
    benchmark::DoNotOptimize(SceneManager::GetActiveScene()->objects().size());
  }
  Engine::Reset();
}
BENCHMARK(BM_LoadVillageScene)->Unit(benchmark::kMillisecond);

void BM_CheckData(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DataSet::Check().size());
}
BENCHMARK(BM_CheckData)->Unit(benchmark::kMillisecond);

}  // namespace

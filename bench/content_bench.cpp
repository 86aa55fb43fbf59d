// Building the default village from its data: the scene build alone (objects, fields, paths
// sampled), and the whole check that check-data runs (every scene and template once).

#include <benchmark/benchmark.h>

#include "content/data_set.h"
#include "platform/engine/scene.h"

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

void BM_CheckData(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DataSet::Check().size());
}
BENCHMARK(BM_CheckData)->Unit(benchmark::kMillisecond);

}  // namespace

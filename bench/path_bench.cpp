// The closest distance along a path, on a four-segment circle of radius 10 and on a long wavy
// loop of about 67,000 vertices, for points scattered near the path; with the largest error
// against the exact bezier value among those points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/scene_manager.h"
#include "platform/random/random.h"
#include "support/paths.h"

using namespace Pelmora::Platform;

namespace {

void ClosestDistance(benchmark::State& state, bool longPath) {
  Engine::Reset();
  SceneManager::RegisterScene(0, "Bench", [](Scene&) {});
  SceneManager::LoadScene(0);
  GameObject* go = SceneManager::GetActiveScene()->CreateGameObject("Path");
  auto* path = go->AddComponent<PathSpline>();
  path->SetPoints(longPath ? Pelmora::Testing::WavyLoopAnchors() : Pelmora::Testing::CircleAnchors(10), true);

  // Points up to half a unit off the path, anywhere along it.
  std::vector<Vector3> queries;
  Random::InitState(7);
  for (int i = 0; i < 64; ++i) {
    Vector3 p = path->GetPointAtDistance(Random::Range(0.0f, path->length()));
    queries.push_back(p + Vector3{Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f), Random::Range(-0.5f, 0.5f)});
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path->GetClosestDistanceAlongPath(queries[next]));
    next = (next + 1) % queries.size();
  }

  Pelmora::Testing::ReferencePath reference(*path);
  double worst = 0;
  for (Vector3 q : queries) {
    double error = std::fabs(path->GetClosestDistanceAlongPath(q) - reference.ClosestDistance(q));
    worst = std::max(worst, std::min(error, std::fabs(error - reference.length())));  // the loop's seam
  }
  state.counters["max_error"] = worst;
  state.counters["vertices"] = static_cast<double>(path->vertexCount());
  Engine::Reset();
}
BENCHMARK_CAPTURE(ClosestDistance, circle, false);
BENCHMARK_CAPTURE(ClosestDistance, long_path, true);

}  // namespace

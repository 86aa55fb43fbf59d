// Frame time of the window with a late-game village (150 dragons, a spreading fire, the HUD)
// at 720x1280, under whatever OpenGL the display gives (Mesa's llvmpipe under Xvfb). Needs a
// display: it starts its own Xvfb when it can. Reports p50 and p99 of the frame time (game
// frame, drawing, swap) and the resident memory as counters.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/prefs/prefs_store.h"
#include "render/window.h"
#include "support/late_village.h"
#include "support/xvfb.h"

namespace {

using namespace Pelmora;

void BM_LateVillageFrames(benchmark::State& state) {
  std::unique_ptr<Testing::Xvfb> x;
  if (!std::getenv("DISPLAY")) {
    x = std::make_unique<Testing::Xvfb>();
    if (!x->running()) {
      state.SkipWithError(("no display: " + x->problem()).c_str());
      return;
    }
  }
  Platform::Engine::Reset();
  Platform::PrefsStore::Use(std::make_unique<Platform::MemoryPrefs>());
  Platform::SceneManager::RegisterScene(0, "Late village", [](Platform::Scene& s) { Testing::BuildLateVillage(s); });
  Platform::SceneManager::LoadScene(0);
  Render::WindowOptions options;
  options.benchFrames = static_cast<int>(state.range(0));
  Render::WindowSession session;
  Render::BenchResult r;
  for (auto _ : state) {
    r = Render::BenchFrames(options, session);
    state.SetIterationTime(r.p50 / 1000.0);
  }
  state.counters["p50_ms"] = r.p50;
  state.counters["p99_ms"] = r.p99;
  state.counters["rss_MiB"] = static_cast<double>(r.residentKiB) / 1024.0;
  state.counters["width"] = r.width;
  state.counters["height"] = r.height;
  Platform::Engine::Reset();
}
BENCHMARK(BM_LateVillageFrames)->Arg(600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

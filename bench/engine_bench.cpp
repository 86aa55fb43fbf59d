// One frame of a scene of 1,000 components, and 1,000 waiting tasks resumed in one frame.

#include <benchmark/benchmark.h>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene_manager.h"
#include "platform/tasks/task.h"

using namespace Pelmora::Platform;

namespace {

// No Update of its own: the frame skips it.
class Empty : public Component {};

// An Update that does next to nothing: the cost of calling it.
class Ticking : public Component {
 public:
  int ticks = 0;

 protected:
  void Update() override { benchmark::DoNotOptimize(++ticks); }
};

template <class C>
void LoadSceneOf(int objects) {
  Engine::Reset();
  SceneManager::RegisterScene(0, "Bench", [objects](Scene& s) {
    for (int i = 0; i < objects; ++i) s.CreateGameObject("Unit")->AddComponent<C>();
  });
  SceneManager::LoadScene(0);
  Application::RunFrame();  // every Start done
}

template <class C>
void FrameOfComponents(benchmark::State& state) {
  LoadSceneOf<C>(static_cast<int>(state.range(0)));
  for (auto _ : state) Application::RunFrame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  Engine::Reset();
}
BENCHMARK(FrameOfComponents<Empty>)->Name("FrameOfEmptyComponents")->Arg(1000);
BENCHMARK(FrameOfComponents<Ticking>)->Name("FrameOfTickingComponents")->Arg(1000);

Task EveryFrame(CancellationToken token) {
  for (;;) co_await NextFrame(token);
}

void TaskResumptions(benchmark::State& state) {
  LoadSceneOf<Empty>(0);
  CancellationSource stop;
  for (int i = 0; i < state.range(0); ++i) EveryFrame(stop.Token());
  Application::RunFrame();
  for (auto _ : state) Application::RunFrame();  // each frame resumes every task once
  state.SetItemsProcessed(state.iterations() * state.range(0));
  stop.Cancel();
  Engine::Reset();
}
BENCHMARK(TaskResumptions)->Arg(1000);

}  // namespace

// The income loop's costs on the test game scene:
//  - IncomePayment: one frame of the test game in which a dragon enters a money point: the
//    trigger pass sees it, the money is paid and saved, the HUD's buttons are refreshed and an
//    announcer from a warm pool starts; with the SQLite store on a real file and with the
//    in-memory store. QuietFrame is the same frame without the payment: the payment's own cost
//    is the difference. The WithStatistics cases add the statistics recorder, which writes its
//    record inside each payment's commit: their difference to the plain cases is its cost;
//  - LateGameFrame: one frame of the late-game world (150 dragons on 10 paths with a money point
//    each, 200 running farmers on 10 farmer paths, 60 speed zones) with 40 announcers animating
//    and a fire spreading, in-memory store; with its heap allocations, frames with and without
//    a payment counted apart.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "alloc_counter.h"
#include "core/constants.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/sqlite_prefs.h"
#include "shell/statistics_recorder.h"
#include "support/paths.h"
#include "support/test_game.h"
#include "world/path_speed_by_time.h"

using namespace Pelmora::Platform;
using Pelmora::Testing::TestGame;
using Pelmora::Testing::TestGameOptions;
using Dragon = Pelmora::Truck::Dragon;

namespace {

void Settle(TestGame& game) {
  while (game.ActiveAnnouncers() > 0) Application::RunFrame();
}

// The statistics recorder of the village, wired to the test game's HUD.
void AddStatistics(Scene& s, TestGame& g) {
  auto* r = s.CreateGameObject("Statistics")->AddComponent<Pelmora::Managers::StatisticsRecorder>();
  r->moneyCounter = g.moneyCounter;
  r->addTrackButton = g.addTrackButton;
  r->incomeButton = g.incomeButton;
  r->arenaButton = g.arenaButton;
  r->mergeButton = g.mergeButton;
  r->mergeController = g.mergeController;
}

void IncomePayment(benchmark::State& state, bool sqlite, bool pays, bool statistics = false) {
  LogCapture quiet;
  Engine::Reset();
  auto dir = std::filesystem::temp_directory_path() / ("pelmora-income-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  if (sqlite) {
    PrefsStore::Use(std::make_unique<SqlitePrefs>(dir / "prefs.db"));
  } else {
    PrefsStore::Use(std::make_unique<MemoryPrefs>());
  }
  {
    TestGameOptions options;
    if (statistics) options.extend = AddStatistics;
    TestGame game(options);
    game.Load(1);
    Application::RunFrame();
    // Two still dragons of path 0 take turns entering its money point; nothing else moves. Each
    // is put inside before the frame's trigger pass; its Update puts it back on its path.
    TrackPath* path = game.arenas[0].paths[0];
    Dragon* a = game.AddDragon(path, 1);
    Dragon* b = game.AddDragon(path, 2);
    for (Dragon* d : game.Dragons()) {
      d->speed = 0;
      d->distanceTravelled = 40;
    }
    const Vector3 inside = game.arenas[0].moneyPoints[0]->transform()->position();
    const Vector3 outside = inside + Vector3{0, 20, 0};
    Application::RunFrame();

    long n = 0;
    auto frame = [&] {
      Dragon* in = (n & 1) ? a : b;
      Dragon* out = (n & 1) ? b : a;
      if (pays) in->transform()->setPosition(inside);
      out->transform()->setPosition(outside);
      Application::RunFrame();
      ++n;
    };
    frame();  // the pool holds one idle announcer from here on
    Settle(game);
    const double moneyBefore = game.money();
    n = 0;
    for (auto _ : state) {
      frame();
      state.PauseTiming();
      Settle(game);  // the announcer ends and goes back to the pool
      state.ResumeTiming();
    }
    state.counters["payments_per_iteration"] = benchmark::Counter(
        (game.money() - moneyBefore) / 2.0 / static_cast<double>(n));  // tiers 1 and 2 (1 and 3) alternate
    state.counters["pool_idle"] =
        static_cast<double>(Pelmora::Managers::PoolManager::moneyUIAnimationObjectPool()->idleCount());
  }
  Engine::Reset();
  PrefsStore::Use(std::make_unique<MemoryPrefs>());
  std::filesystem::remove_all(dir);
}
// Each payment is followed (untimed) by the frames its announcer needs to end, so that every
// payment finds the same warm pool and no other announcer running.
BENCHMARK_CAPTURE(IncomePayment, SqliteStore, true, true)->Iterations(2000);
BENCHMARK_CAPTURE(IncomePayment, MemoryStore, false, true)->Iterations(2000);
BENCHMARK_CAPTURE(IncomePayment, SqliteStoreWithStatistics, true, true, true)->Iterations(2000);
BENCHMARK_CAPTURE(IncomePayment, MemoryStoreWithStatistics, false, true, true)->Iterations(2000);
BENCHMARK_CAPTURE(IncomePayment, QuietFrame, false, false)->Iterations(2000);

// 10 farmer paths and 3 speed zones on each of the 20 paths, as in the world benchmark.
void AddLateGameWorld(Scene& s, TestGame& game, std::vector<TrackPath*>& farmerPaths) {
  // Clear of the money points (at 15) and the farmer trigger (at 40).
  auto zones = [&](TrackPath* track) { TestGame::AddSpeedZones(s, track, 50); };
  for (TrackPath* p : game.arenas[0].paths) zones(p);
  auto* set = s.CreateGameObject("LateFarmers")->AddComponent<PathesData>();
  for (int i = 0; i < 10; ++i) {
    GameObject* go = s.CreateGameObject("LateFarmerPath" + std::to_string(i));
    auto* track = go->AddComponent<TrackPath>();
    track->path = Pelmora::Testing::AddCirclePath(go, 10, {30.0f * static_cast<float>(i), 0, 40});
    track->maxTracksCount = 25;
    zones(track);
    set->trackPathes.emplace_back(track);
    farmerPaths.push_back(track);
  }
}

void LateGameFrame(benchmark::State& state) {
  LogCapture quiet;
  Engine::Reset();
  PrefsStore::Use(std::make_unique<MemoryPrefs>());
  {
    std::vector<TrackPath*> farmerPaths;
    TestGameOptions options;
    options.pathsPerArena = 10;
    options.pathCapacity = 25;
    options.citizensCount = 0;
    options.extend = [&farmerPaths](Scene& s, TestGame& g) { AddLateGameWorld(s, g, farmerPaths); };
    TestGame game(options);
    game.Load(1);
    Application::RunFrame();
    for (size_t i = 0; i < game.arenas[0].paths.size(); ++i) {
      TrackPath* p = game.arenas[0].paths[i];
      while (p->Trucks().size() < 15) game.AddDragon(p, static_cast<int32_t>((p->Trucks().size() + i) % 5) + 1);
    }
    Pelmora::Truck::Truck* farmerTemplate = game.farmers.tracks[0].Get();
    for (TrackPath* p : farmerPaths) {
      for (int i = 0; i < 20; ++i) {
        auto* f = static_cast<Pelmora::Truck::Farmer*>(Instantiate(farmerTemplate));
        p->AddTrack(f, static_cast<float>(i) * 3, true);
        f->ChangeStateToRun();
      }
    }
    // A fire that keeps spreading, and 40 announcers that keep animating.
    game.fire->timeToFireAllVillage = 1e6f;
    game.fire->StartWork();
    auto* pool = Pelmora::Managers::PoolManager::moneyUIAnimationObjectPool();
    for (int i = 0; i < 40; ++i) {
      auto* a = pool->Get(game.announcerTemplate, game.anouncerContainer);
      a->animationTime = 1e6f;
      a->delay = 0;
      a->PlayAnimation(12.5, Color::white(), game.Dragons()[static_cast<size_t>(i)]->transform());
    }
    long payments = 0;
    Subscription counting = game.moneyCounter->OnMoneyAmountChanged.Add([&payments] { ++payments; });
    Application::RunFrames(600);  // every Start done, the pool warm, every list grown

    long frames = 0, quietFrames = 0, quietAllocs = 0, payFrames = 0, payAllocs = 0, paid = 0;
    for (auto _ : state) {
      const long before = Pelmora::Bench::AllocationCount();
      const long paymentsBefore = payments;
      Application::RunFrame();
      const long used = Pelmora::Bench::AllocationCount() - before;
      ++frames;
      if (payments == paymentsBefore) {
        ++quietFrames;
        quietAllocs += used;
      } else {
        ++payFrames;
        payAllocs += used;
        paid += payments - paymentsBefore;
      }
    }
    auto per = [](long a, long b) { return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0.0; };
    state.counters["allocs_per_frame"] = per(quietAllocs + payAllocs, frames);
    state.counters["allocs_per_quiet_frame"] = per(quietAllocs, quietFrames);
    state.counters["allocs_per_payment"] = per(payAllocs, paid);
    state.counters["payments_per_frame"] = per(paid, frames);
    state.counters["announcers"] = game.ActiveAnnouncers();
    state.counters["bodies"] = static_cast<double>(Physics::bodyCount());
    state.counters["volumes"] = static_cast<double>(Physics::volumeCount());
  }
  Engine::Reset();
}
BENCHMARK(LateGameFrame);

}  // namespace

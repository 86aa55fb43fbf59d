// One purchase as the player makes it, on the test game with the SQLite store on a real file
// (and with the in-memory store):
// the click, its command (check, charge, level up, the dragon made for an add-dragon purchase),
// the HUD's refresh and the one commit that makes it durable. Each iteration's time is kept so
// that the tail shows: p50, p99 and the largest, and how many took longer than 1 ms (a hitch).
// Between iterations, untimed, the purchase is undone in memory (the dragon taken away, the
// level put back) so that every iteration buys the same thing.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "economy/progress.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/test_game.h"

using namespace Pelmora::Platform;
using Pelmora::Testing::TestGame;

namespace {

enum class Bought { Dragon, Income };

double ThreadCpuMicros() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void Purchase(benchmark::State& state, Bought bought, bool sqlite) {
  LogCapture quiet;
  Engine::Reset();
  auto dir = std::filesystem::temp_directory_path() / ("pelmora-purchase-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  if (sqlite) {
    PrefsStore::Use(std::make_unique<SqlitePrefs>(dir / "prefs.db"));
  } else {
    PrefsStore::Use(std::make_unique<MemoryPrefs>());
  }
  std::vector<double> micros;
  double maxCpuMicros = 0;  // the largest time the thread itself ran in one purchase
  {
    TestGame game;
    game.Load(1);
    Application::RunFrame();
    Progress::wallet().SetMoney(1e15);
    game.ui->InitialiseButtons();
    Button* button = bought == Bought::Dragon ? game.addTrackButton->button.Get() : game.incomeButton->button.Get();
    for (auto _ : state) {
      const double cpuStart = ThreadCpuMicros();
      const auto start = std::chrono::steady_clock::now();
      const bool taken = button->Click();
      const auto end = std::chrono::steady_clock::now();
      maxCpuMicros = std::max(maxCpuMicros, ThreadCpuMicros() - cpuStart);
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
      if (!taken) state.SkipWithError("the button did not take the click");
      // Undone in memory: the next iteration buys the same (saved again by that purchase).
      if (bought == Bought::Dragon) {
        for (TrackPath* path : game.arenas[0].paths) {
          while (path->Trucks().size() > 1) {
            Pelmora::Truck::Truck* unit = path->Trucks().back().Get();
            path->RemoveTrack(unit);
            unit->Destroy();
          }
        }
        game.balance->setTruckSpawnedLevel(0);
        Application::RunFrame();  // the dragon taken away is torn down
      } else {
        game.balance->setIncomeLevel(0);
      }
      game.ui->InitialiseButtons();
    }
  }
  Engine::Reset();
  PrefsStore::Use(std::make_unique<MemoryPrefs>());
  std::filesystem::remove_all(dir);
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(q * static_cast<double>(micros.size())))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  // A purchase over 1 ms whose thread ran far less waited for the machine (another process on
  // its core), not for its own work.
  state.counters["max_cpu_us"] = maxCpuMicros;
  state.counters["over_1ms"] =
      static_cast<double>(std::count_if(micros.begin(), micros.end(), [](double us) { return us > 1000; }));
}

}  // namespace

// The in-memory store shows what the purchase costs without its commit.
BENCHMARK_CAPTURE(Purchase, AddDragonSqlite, Bought::Dragon, true)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Purchase, AddDragonMemory, Bought::Dragon, false)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Purchase, IncomeSqlite, Bought::Income, true)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Purchase, IncomeMemory, Bought::Income, false)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

// A store Save of one changed key, on a real file: the time of each of 10,000 saves, reported
// as its median, 99th percentile and maximum (the goal is a p99 under 50 µs, so that a save
// never costs a visible part of a frame).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/prefs/sqlite_prefs.h"

using Pelmora::Platform::SqlitePrefs;

namespace {

void SaveOneChangedKey(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("pelmora-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  {
    SqlitePrefs prefs(dir / "prefs.db");
    for (int i = 0; i < 40; ++i) prefs.SetInt("KEY_" + std::to_string(i), i);  // a store of a game's size
    prefs.Save();
    int32_t n = 0;
    for (auto _ : state) {
      prefs.SetInt("TRUCK_SPAWN_LEVEL", ++n);
      auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(prefs.Save());
      auto took = std::chrono::steady_clock::now() - start;
      micros.push_back(std::chrono::duration<double, std::micro>(took).count());
    }
  }
  std::filesystem::remove_all(dir);
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(q * static_cast<double>(micros.size())))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}
BENCHMARK(SaveOneChangedKey)->Iterations(10000)->Repetitions(3);

}  // namespace

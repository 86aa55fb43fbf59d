// A store Save of one changed key, on a real file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/prefs/sqlite_prefs.h"

using Pelmora::Platform::SqlitePrefs;

namespace {

void SaveOneChangedKey(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("pelmora-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    SqlitePrefs prefs(dir / "prefs.db");
    for (int i = 0; i < 40; ++i) prefs.SetInt("KEY_" + std::to_string(i), i);  // a store of a game's size
    prefs.Save();
    int32_t n = 0;
    for (auto _ : state) {
      prefs.SetInt("TRUCK_SPAWN_LEVEL", ++n);
      benchmark::DoNotOptimize(prefs.Save());
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(SaveOneChangedKey);

}  // namespace

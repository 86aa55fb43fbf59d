// The away income's costs and its agreement with stepping frames, on the default village:
//  - AwayForecastLateGame: the model of 8 h for the late game (the last arena's paths full of
//    33 tier-5 dragons), from a snapshot taken once; the goal is at most 50 us. ...First: the
//    same with the lap tables of the speed zone's path made anew each time. Snapshot is the
//    taking of that snapshot from the scene (the paths' money and zone stretches), paid once at
//    a start with time away;
//  - AwayStartUp/0 and /1: a returning player's late game started to its first frame (the
//    session made, the village loaded, every Start run), back after no time and after 8 h away;
//    the goal is at most 5 ms more with the time away;
//  - AwayAgainstFrames: one day stepped at 1/60 s in each arena (full paths) and in the late
//    game, beside the model's forecast from the same start: "money_error_pct" is the model's
//    money less the frames', in percent of the frames'; "worst_point" the largest difference in
//    one money point's passes. Slow (a day of frames per arena): run it by name.

#include <benchmark/benchmark.h>

#include <cmath>

#include "hud/offline_earnings.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/log/log.h"
#include "support/default_village.h"
#include "world/add_money_point.h"
#include "world/away_income.h"
#include "world/dragon_spawner.h"
#include "world/path_course.h"

using namespace Pelmora;

namespace {

bool IsMoney(const PathPoint& p) { return dynamic_cast<const AddMoneyPoint*>(&p) != nullptr; }

// Counts the passes a money point pays.
class PassCounter : public Platform::Component {
 public:
  AddMoneyPoint* point = nullptr;
  int64_t passes = 0;

 protected:
  void OnTriggerEnter(Platform::Collider& other) override {
    auto* dragon = other.gameObject()->GetComponent<Truck::Dragon>();
    if (dragon && point->IsFollower(dragon)) ++passes;
  }
};

int32_t FullArena(Content::DataSet& data, int32_t arena) {
  Platform::Scene village{"Village"};
  data.BuildScene(1, village);
  int32_t dragons = 0;
  for (const auto& go : village.objects()) {
    if (auto* spawner = go->GetComponent<DragonSpawner>()) {
      for (const auto& path : spawner->pathesData[static_cast<size_t>(arena)]->TrackPathes()) {
        dragons += path->maxTracksCount;
      }
    }
  }
  return dragons;
}

// The default village's late game: the last arena, every path full of tier-5 dragons, seen by a
// trigger pass.
std::unique_ptr<App::GameSession> LateGame() {
  auto data = Content::LoadDataSet();
  int32_t arenas = 0;
  const int32_t dragons = Testing::LastArenaCapacity(*data, arenas);
  auto session = Testing::VillageSession(data, Testing::ReturningStore(arenas - 1, 5, dragons));
  session->Step(3);
  return session;
}

// Argument 0: the courses' lap tables kept from an earlier forecast (as sim --fast and later
// forecasts on the same courses have them); 1: met for the first time, the lap tables of the
// path with a speed zone made anew each time (as at a start with time away).
void BM_AwayForecastLateGame(benchmark::State& state) {
  Platform::Log::SetSink({});
  auto session = LateGame();
  Away::ArenaSnapshot snap = Away::SnapshotOf(*Testing::CurrentPathSet(), IsMoney);
  Away::TierIncomes incomes = Away::IncomesOf(*Testing::FindBalance());
  const std::vector<Away::SpeedSpan> spans{{8 * 3600 * 60, 1}};
  for (auto _ : state) {
    if (state.range(0)) {
      for (Away::PathCourse& course : snap.courses) course.memo = Away::NewLapMemo();
    }
    Away::Outcome o = Away::Forecast(snap.courses, snap.units, incomes, spans, 1.0f / 60);
    benchmark::DoNotOptimize(o.amount);
  }
  state.counters["dragons"] = static_cast<double>(snap.units.size());
  Platform::Log::SetSink(Platform::Log::WriteToStderr);
}
BENCHMARK(BM_AwayForecastLateGame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AwaySnapshotLateGame(benchmark::State& state) {
  Platform::Log::SetSink({});
  auto session = LateGame();
  for (auto _ : state) {
    Away::ArenaSnapshot snap = Away::SnapshotOf(*Testing::CurrentPathSet(), IsMoney);
    benchmark::DoNotOptimize(snap.units.data());
  }
  Platform::Log::SetSink(Platform::Log::WriteToStderr);
}
BENCHMARK(BM_AwaySnapshotLateGame)->Unit(benchmark::kMicrosecond);

// Argument: 0 back at once, 1 after 8 h away.
void BM_AwayStartUp(benchmark::State& state) {
  Platform::Log::SetSink({});
  auto data = Content::LoadDataSet();
  int32_t arenas = 0;
  const int32_t dragons = Testing::LastArenaCapacity(*data, arenas);
  constexpr double kSaved = 1'800'000'000;
  const double now = kSaved + (state.range(0) ? 8 * 3600 : 0);
  double waiting = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = Testing::ReturningStore(arenas - 1, 5, dragons, 1e6);
    store->SetString(OfflineEarnings::LAST_SAVE_TIME, "1800000000.000");
    state.ResumeTiming();
    auto session = Testing::VillageSession(data, std::move(store), 1, [now] { return now; });
    session->Step(1);
    double seconds = 0;
    session->AwayEarnings(seconds, waiting);
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.counters["waiting"] = waiting;
  Platform::Log::SetSink(Platform::Log::WriteToStderr);
}
BENCHMARK(BM_AwayStartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Argument: the arena (0-based), or 4 for the late game of tier-5 dragons in the last arena.
void BM_AwayAgainstFrames(benchmark::State& state) {
  Platform::Log::SetSink({});
  auto data = Content::LoadDataSet();
  const auto which = static_cast<int32_t>(state.range(0));
  const int32_t arena = which == 4 ? 3 : which, tier = which == 4 ? 5 : 1 + which;
  const int64_t frames = int64_t{24} * 3600 * 60;
  double error = 0, worst = 0;
  for (auto _ : state) {
    auto session = Testing::VillageSession(data, Testing::ReturningStore(arena, tier, FullArena(*data, arena)));
    session->Step(3);
    PathesData* set = Testing::CurrentPathSet();
    std::vector<std::vector<PassCounter*>> counters;
    for (const auto& track : set->TrackPathes()) {
      counters.emplace_back();
      for (const auto& point : track->pathPoints) {
        if (auto* money = dynamic_cast<AddMoneyPoint*>(point.Get())) {
          auto* c = money->gameObject()->AddComponent<PassCounter>();
          c->point = money;
          counters.back().push_back(c);
        }
      }
    }
    Away::ArenaSnapshot snap = Away::SnapshotOf(*set, IsMoney);
    Away::TierIncomes incomes = Away::IncomesOf(*Testing::FindBalance());
    Away::Outcome model = Away::Forecast(snap.courses, snap.units, incomes, {{frames, 1}}, 1.0f / 60);
    double before = session->Money();
    session->Step(frames);
    double earned = session->Money() - before;
    double pending = 0;
    for (size_t u = 0; u < snap.units.size(); ++u) {
      pending += model.units[u].pending * incomes[static_cast<size_t>(snap.units[u].tier - 1)];
    }
    error = 100.0 * (model.amount + pending - earned) / earned;
    for (size_t k = 0; k < snap.courses.size(); ++k) {
      const auto& counted = counters[snap.coursePaths[k]];
      for (size_t m = 0; m < counted.size(); ++m) {
        worst = std::max(worst, std::fabs(static_cast<double>(model.pointPayments[k][m] - counted[m]->passes)));
      }
    }
  }
  state.counters["money_error_pct"] = error;
  state.counters["worst_point"] = worst;
  Platform::Log::SetSink(Platform::Log::WriteToStderr);
}
BENCHMARK(BM_AwayAgainstFrames)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

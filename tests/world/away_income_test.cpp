// The income model against the frames it stands for: the default village stepped at 1/60 s,
// with every money point's passes counted, beside the model's forecast from the same start; and
// a day on the paths with a speed zone against the frames' rule played frame by frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "support/default_village.h"
#include "world/add_money_point.h"
#include "world/away_income.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/dragon_walk.h"
#include "world/path_course.h"
#include "world/path_speed_by_time.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Away::Forecast;
using Away::SpeedSpan;

bool IsMoney(const PathPoint& p) { return dynamic_cast<const AddMoneyPoint*>(&p) != nullptr; }

// Counts the passes a money point pays: the enters of dragons that follow it.
class PassCounter : public Component {
 public:
  AddMoneyPoint* point = nullptr;
  int64_t passes = 0;

 protected:
  void OnTriggerEnter(Collider& other) override {
    auto* dragon = other.gameObject()->GetComponent<Truck::Dragon>();
    if (dragon && point->IsFollower(dragon)) ++passes;
  }
};

std::shared_ptr<Content::DataSet> Data() {
  static std::shared_ptr<Content::DataSet> data = Content::LoadDataSet();
  return data;
}

// The dragons that fill every path of arena `arena` (0-based).
int32_t ArenaCapacity(int32_t arena) {
  int32_t dragons = 0;
  Scene village{"Village"};
  Data()->BuildScene(1, village);
  for (const auto& go : village.objects()) {
    if (auto* spawner = go->GetComponent<DragonSpawner>()) {
      for (const auto& path : spawner->pathesData[static_cast<size_t>(arena)]->TrackPathes()) {
        dragons += path->maxTracksCount;
      }
    }
  }
  return dragons;
}

struct FrameCase {
  const char* name;
  int32_t arena;  // 0-based
  int32_t tier;
  int32_t dragons;  // 0: every path full
  double minutes;
  bool zones;   // speed zones left on
  float boost;  // speed factor of the middle third of the time; 1: none
};

class AgainstFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(AgainstFrames, PaysWhatSteppingFramesPays) {
  const FrameCase& c = GetParam();
  LogCapture quiet;
  // 0: every path of the arena full.
  const int32_t dragons = c.dragons > 0 ? c.dragons : ArenaCapacity(c.arena);
  auto session = VillageSession(Data(), ReturningStore(c.arena, c.tier, dragons));
  session->Step(3);  // every Start has run, the dragons are on their paths and seen by the trigger pass
  PathesData* set = CurrentPathSet();
  ASSERT_NE(set, nullptr);
  std::vector<std::vector<PassCounter*>> counters;
  for (const auto& track : set->TrackPathes()) {
    counters.emplace_back();
    for (const auto& point : track->pathPoints) {
      if (auto* money = dynamic_cast<AddMoneyPoint*>(point.Get())) {
        auto* counter = money->gameObject()->AddComponent<PassCounter>();
        counter->point = money;
        counters.back().push_back(counter);
      } else if (!c.zones && dynamic_cast<PathSpeedByTime*>(point.Get())) {
        point->gameObject()->SetActive(false);
      }
    }
  }
  // A zone switched off keeps the speed of a unit inside it: give every dragon its own back.
  if (!c.zones) {
    for (const auto& track : set->TrackPathes()) {
      for (const auto& unit : track->Trucks()) unit->speed = 2.5f;
    }
  }

  Away::ArenaSnapshot snap = Away::SnapshotOf(*set, IsMoney);
  ASSERT_EQ(static_cast<int32_t>(snap.units.size()), dragons);
  const Away::TierIncomes incomes = Away::IncomesOf(*FindBalance());
  const auto frames = static_cast<int64_t>(std::llround(c.minutes * 3600));
  std::vector<SpeedSpan> spans;
  if (c.boost != 1) {
    spans = {{frames / 3, 1}, {frames / 3, c.boost}, {frames - 2 * (frames / 3), 1}};
  } else {
    spans = {{frames, 1}};
  }
  Away::Outcome model = Forecast(snap.courses, snap.units, incomes, spans, 1.0f / 60);

  const double before = session->Money();
  for (const SpeedSpan& span : spans) {
    GlobalSpeedController::ChangeSpeed(span.factor);
    session->Step(span.frames);
  }
  GlobalSpeedController::ChangeSpeed(1);
  const double earned = session->Money() - before;

  double pending = 0;
  for (size_t u = 0; u < snap.units.size(); ++u) {
    pending +=
        snap.units[u].tier >= 1 ? model.units[u].pending * incomes[static_cast<size_t>(snap.units[u].tier - 1)] : 0;
  }
  ASSERT_GT(earned, 0);
  EXPECT_NEAR(model.amount + pending, earned, earned * 0.001) << "money within 0.1 %";

  // Per money point, within one payment; on a path with a speed zone, the same payments.
  for (size_t k = 0; k < snap.courses.size(); ++k) {
    const auto& counted = counters[snap.coursePaths[k]];
    ASSERT_EQ(model.pointPayments[k].size(), counted.size());
    const int64_t within = snap.courses[k].zones.empty() ? 1 : 0;
    for (size_t m = 0; m < counted.size(); ++m) {
      EXPECT_LE(std::llabs(model.pointPayments[k][m] - counted[m]->passes), within)
          << "path " << snap.coursePaths[k] + 1 << ", money point " << m + 1 << ": model " << model.pointPayments[k][m]
          << ", frames " << counted[m]->passes;
    }
  }
}

const FrameCase kFrameCases[] = {
    {"OneDragonFirstArenaOneMinute", 0, 1, 1, 1, true, 1},  {"FirstArenaFullTenMinutes", 0, 2, 0, 10, true, 1},
    {"FirstArenaFullZonesOff", 0, 2, 0, 5, false, 1},       {"SecondArenaFull", 1, 3, 0, 3, true, 1},
    {"ThirdArenaFullWithABoost", 2, 4, 0, 3, true, 2.5f},   {"LastArenaTierFiveLateGame", 3, 5, 0, 4, true, 1},
    {"FirstArenaBoostedZonesOff", 0, 1, 0, 3, false, 2.5f},
};

INSTANTIATE_TEST_SUITE_P(DefaultVillage, AgainstFrames, ::testing::ValuesIn(kFrameCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The frames' rule for one dragon on a course, a frame at a time: the pass tests the place its
// step put it at the frame before (exits, then enters: a zone entered gives its speed and keeps
// the one it took, its exit gives that back; a money point entered pays), then the step adds the
// float speed x factor x frame time and takes a whole lap off. (The volumes are tested again only
// where the place tested has crossed one of their edges.)
class FrameByFrame {
 public:
  FrameByFrame(const Away::PathCourse& course, const Truck::Dragon& dragon, float base)
      : _course(course),
        _placed(dragon.placedDistance()),
        _distance(dragon.distanceTravelled),
        _speed(dragon.speed),
        _base(base),
        _inMoney(course.money.size()),
        _inZone(course.zones.size()),
        paid(static_cast<size_t>(course.moneyPoints)) {
    for (const auto& m : course.money) _edges.insert(_edges.end(), {m.enter, m.exit});
    for (const auto& z : course.zones) _edges.insert(_edges.end(), {z.enter, z.exit});
    std::sort(_edges.begin(), _edges.end());
    // The pass before saw the place a step behind.
    const float seen = _placed - _speed * (1.0f / 60);
    for (size_t i = 0; i < _inMoney.size(); ++i) _inMoney[i] = Holds(course.money[i].enter, course.money[i].exit, seen);
    for (size_t i = 0; i < _inZone.size(); ++i) _inZone[i] = Holds(course.zones[i].enter, course.zones[i].exit, seen);
    _lo = _hi = seen;
  }
  void Run(int64_t frames, float factor, float frameSeconds) {
    const auto lap = static_cast<float>(_course.length);
    for (int64_t k = 0; k < frames; ++k) {
      if (!(_placed >= _lo && _placed < _hi)) Pass();
      _placed = _distance;
      _distance += _speed * factor * frameSeconds;
      if (_distance >= lap) _distance = std::fmod(_distance, lap);
    }
  }

 private:
  static bool Holds(double enter, double exit, double p) {
    return enter <= exit ? p >= enter && p < exit : p >= enter || p < exit;
  }
  void Pass() {
    for (int enters = 0; enters < 2; ++enters) {
      for (size_t i = 0; i < _inZone.size(); ++i) {
        const Away::PathCourse::Zone& z = _course.zones[i];
        const bool now = Holds(z.enter, z.exit, _placed);
        if (now == (_inZone[i] != 0) || now != (enters == 1)) continue;
        _inZone[i] = now;
        if (now) _base = _speed;
        _speed = now ? z.speed : _base;
      }
      for (size_t i = 0; i < _inMoney.size(); ++i) {
        const Away::PathCourse::Stretch& m = _course.money[i];
        const bool now = Holds(m.enter, m.exit, _placed);
        if (now == (_inMoney[i] != 0) || now != (enters == 1)) continue;
        _inMoney[i] = now;
        if (now) ++paid[static_cast<size_t>(m.point)];
      }
    }
    // The places between the same two edges hold the same volumes.
    auto next = std::upper_bound(_edges.begin(), _edges.end(), static_cast<double>(_placed));
    _hi = next == _edges.end() ? std::numeric_limits<double>::infinity() : *next;
    _lo = next == _edges.begin() ? -std::numeric_limits<double>::infinity() : *(next - 1);
  }

  const Away::PathCourse& _course;
  float _placed, _distance, _speed, _base;
  std::vector<char> _inMoney, _inZone;
  std::vector<double> _edges;
  double _lo = 0, _hi = 0;  // the place tested last lies between these edges

 public:
  std::vector<int64_t> paid;  // by money point
};

struct DayCase {
  const char* name;
  int32_t arena;  // 0-based, every path full
  int32_t tier;
  double hours;
  float boost;  // speed factor of the middle third of the time; 1: none
};

class ZonePathOverADay : public ::testing::TestWithParam<DayCase> {};

// (A day of the scene's frames takes a minute; the frames' rule on the zone's path alone, well
// under a second. It is checked against the dragons' exact walk of the scene, world/dragon_walk.h, which
// the game itself jumps with.)
TEST_P(ZonePathOverADay, PaysAtEveryMoneyPointWhatTheFramesPay) {
  const DayCase& c = GetParam();
  LogCapture quiet;
  const int32_t dragons = ArenaCapacity(c.arena);
  auto session = VillageSession(Data(), ReturningStore(c.arena, c.tier, dragons));
  session->Step(3);
  PathesData* set = CurrentPathSet();
  ASSERT_NE(set, nullptr);
  Away::ArenaSnapshot snap = Away::SnapshotOf(*set, IsMoney);
  const Away::TierIncomes incomes = Away::IncomesOf(*FindBalance());
  const double income = incomes[static_cast<size_t>(c.tier - 1)];
  const auto frames = static_cast<int64_t>(std::llround(c.hours * 3600 * 60));
  std::vector<SpeedSpan> spans{{frames, 1}};
  if (c.boost != 1) spans = {{frames / 3, 1}, {frames / 3, c.boost}, {frames - 2 * (frames / 3), 1}};
  Away::Outcome model = Forecast(snap.courses, snap.units, incomes, spans, 1.0f / 60);

  std::map<size_t, std::vector<int64_t>> played;  // by course with a zone: payments by money point
  double playedMoney = 0;
  for (size_t u = 0; u < snap.units.size(); ++u) {
    const auto course = static_cast<size_t>(snap.units[u].course);
    if (snap.courses[course].zones.empty()) continue;
    FrameByFrame walk(snap.courses[course], *snap.dragons[u].Get(), snap.units[u].speed);
    for (const SpeedSpan& span : spans) walk.Run(span.frames, span.factor, 1.0f / 60);
    auto& sums = played[course];
    sums.resize(walk.paid.size());
    for (size_t m = 0; m < walk.paid.size(); ++m) {
      sums[m] += walk.paid[m];
      playedMoney += static_cast<double>(walk.paid[m]) * income;
    }
  }
  ASSERT_FALSE(played.empty()) << "a path with a speed zone";
  for (const auto& [course, sums] : played) {
    for (size_t m = 0; m < sums.size(); ++m) {
      EXPECT_EQ(model.pointPayments[course][m], sums[m])
          << "path " << snap.coursePaths[course] + 1 << ", money point " << m + 1;
    }
  }

  // The rule played here is the frames': the dragons' exact walk pays the same on those paths
  // (the money points of the others switched off).
  if (c.boost == 1) {
    for (size_t k = 0; k < set->TrackPathes().size(); ++k) {
      bool zoned = false;
      for (size_t course = 0; course < snap.courses.size(); ++course) {
        zoned = zoned || (snap.coursePaths[course] == k && !snap.courses[course].zones.empty());
      }
      if (zoned) continue;
      for (const auto& point : set->TrackPathes()[k]->pathPoints) {
        if (dynamic_cast<AddMoneyPoint*>(point.Get())) point->gameObject()->SetActive(false);
      }
    }
    Away::DragonVolumeCache volumes;
    const Away::DragonWalk exact(*set, volumes, incomes);
    std::vector<int64_t> at;
    std::vector<double> money;
    exact.Plan(frames, 1, 1.0f / 60, at, money);
    ASSERT_FALSE(money.empty());
    EXPECT_DOUBLE_EQ(money.back(), playedMoney);
  }
}

const DayCase kDayCases[] = {
    {"FirstArenaADay", 0, 1, 24, 1},
    {"ThirdArenaADay", 2, 3, 24, 1},
    {"LateGameADay", 3, 5, 24, 1},
    {"FirstArenaEightHoursWithABoost", 0, 2, 8, 2.5f},
};

INSTANTIATE_TEST_SUITE_P(DefaultVillage, ZonePathOverADay, ::testing::ValuesIn(kDayCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace Pelmora::Testing

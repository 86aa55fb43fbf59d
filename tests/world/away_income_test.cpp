// The income model against the frames it stands for: the default village stepped at 1/60 s,
// with every money point's passes counted, beside the model's forecast from the same start.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "support/default_village.h"
#include "world/add_money_point.h"
#include "world/away_income.h"
#include "world/dragon_spawner.h"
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
  int32_t dragons = c.dragons > 0 ? c.dragons : 0;
  if (dragons == 0) {
    // Every path of the arena full.
    Scene village{"Village"};
    Data()->BuildScene(1, village);
    for (const auto& go : village.objects()) {
      if (auto* spawner = go->GetComponent<DragonSpawner>()) {
        for (const auto& path : spawner->pathesData[static_cast<size_t>(c.arena)]->TrackPathes()) {
          dragons += path->maxTracksCount;
        }
      }
    }
  }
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

  // Per money point, within one payment.
  for (size_t k = 0; k < snap.courses.size(); ++k) {
    const auto& counted = counters[snap.coursePaths[k]];
    ASSERT_EQ(model.pointPayments[k].size(), counted.size());
    for (size_t m = 0; m < counted.size(); ++m) {
      EXPECT_LE(std::llabs(model.pointPayments[k][m] - counted[m]->passes), 1)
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

}  // namespace
}  // namespace Pelmora::Testing

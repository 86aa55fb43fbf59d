// The dragons' payment plans kept from one plan to the next (sim --fast plans after every
// purchase) against plans walked afresh from where the dragons stand.

#include <gtest/gtest.h>

#include <functional>

#include "effects/global_speed_controller.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "support/default_village.h"
#include "world/dragon_walk.h"
#include "world/path_course.h"
#include "world/pathes_data.h"
#include "world/track_path.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// The default village of a returning player a few frames in: its path set and the first dragon.
class VillageWithDragons : public ::testing::Test {
 protected:
  void SetUp() override {
    session = VillageSession(data, ReturningStore(0, 2, 7));
    session->Step(3);
    set = CurrentPathSet();
    ASSERT_NE(set, nullptr);
    for (const auto& track : set->TrackPathes()) {
      for (const auto& unit : track->Trucks()) first = first ? first : dynamic_cast<Truck::Dragon*>(unit.Get());
    }
    ASSERT_NE(first, nullptr);
  }

  LogCapture quiet;
  std::shared_ptr<Content::DataSet> data = Content::LoadDataSet();
  std::unique_ptr<App::GameSession> session;
  PathesData* set = nullptr;
  Truck::Dragon* first = nullptr;
};

class KeptPaymentPlans : public VillageWithDragons {};

TEST_F(KeptPaymentPlans, PayWhatAPlanWalkedAfreshPays) {
  Away::DragonVolumeCache volumes;
  Away::PaymentPlans kept;
  struct Moment {
    const char* name;
    int64_t frames;  // played before the plans at factor 1 (at `during` for them)
    float during;
    float factor;  // of the plans
    std::function<void()> change;
  };
  const Moment moments[] = {
      {"at the start", 0, 1, 1, {}},
      {"a few frames on", 17, 1, 1, {}},
      {"past the plan's marks", 1300, 1, 1, {}},
      {"further than the last plan reached", 9000, 1, 1, {}},
      {"planned at a boost", 0, 1, 2.5f, {}},
      {"after frames at the boost", 400, 2.5f, 1, {}},
      {"a dragon put elsewhere", 5, 1, 1, [&] { first->SetDistanceTravelled(first->distanceTravelled + 3.5f); }},
      {"a dragon sped up", 5, 1, 1, [&] { first->speed *= 1.5f; }},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    GlobalSpeedController::ChangeSpeed(m.during);
    session->Step(m.frames);
    GlobalSpeedController::ChangeSpeed(1);
    if (m.change) m.change();
    const Away::DragonWalk walk(*set, volumes, Away::IncomesOf(*FindBalance()));
    std::vector<int64_t> at;
    std::vector<double> money;
    walk.Plan(6000, m.factor, Application::kHeadlessFrameSeconds, at, money);
    const int64_t now = session->frame();
    walk.Plan(kept, now, 6000, m.factor, Application::kHeadlessFrameSeconds);
    ASSERT_GT(at.size(), 50u);
    // The money paid by every frame of the fresh plan, and by the frame before it.
    for (size_t i = 0; i < at.size(); ++i) {
      ASSERT_EQ(kept.PaidBy(now + at[i]), money[i]) << "by frame " << at[i];
      ASSERT_EQ(kept.PaidBy(now + at[i] - 1), i > 0 ? money[i - 1] : 0.0) << "by frame " << at[i] - 1;
    }
    EXPECT_EQ(kept.Reaching(money[at.size() / 2], now + 6000), now + at[at.size() / 2]);
    EXPECT_EQ(kept.Reaching(money.back() + 1, now + 6000), -1);
    EXPECT_EQ(kept.size(), walk.size()) << "a plan kept for every dragon, no more";
  }
}

// A walk kept over a merge's task moments stands for the walk made afresh while the dragons are
// where it put them; a dragon moved, sped up, of another tier or with its body switched off
// since needs the walk made anew.
class DragonWalkHolds : public VillageWithDragons {};

TEST_F(DragonWalkHolds, WhileTheDragonsAreWhereItPutThem) {
  auto* body = first->gameObject()->GetComponent<SphereCollider>();
  ASSERT_NE(body, nullptr);
  Away::DragonVolumeCache volumes;
  const Away::TierIncomes incomes = Away::IncomesOf(*FindBalance());
  struct Change {
    const char* name;
    std::function<void()> change;
    bool holds;
  };
  const Change changes[] = {
      {"none", {}, true},
      {"a dragon put elsewhere", [&] { first->SetDistanceTravelled(first->distanceTravelled + 3.5f); }, false},
      {"a dragon sped up", [&] { first->speed *= 1.5f; }, false},
      {"a dragon of another tier", [&] { first->Level = first->Level % 5 + 1; }, false},
      {"a dragon's body switched off", [&] { body->setEnabled(false); }, false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Away::DragonWalk walk(*set, volumes, incomes);
    EXPECT_TRUE(walk.Holds(*set, volumes, incomes)) << "as made";
    walk.Apply(700, 1, Application::kHeadlessFrameSeconds);
    ASSERT_TRUE(walk.Holds(*set, volumes, incomes)) << "the dragons where it put them";
    if (c.change) c.change();
    EXPECT_EQ(walk.Holds(*set, volumes, incomes), c.holds);
  }
}

}  // namespace
}  // namespace Pelmora::Testing

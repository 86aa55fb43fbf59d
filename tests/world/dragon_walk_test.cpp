// The dragons' payment plans kept from one plan to the next (sim --fast plans after every
// purchase) against plans walked afresh from where the dragons stand.

#include <gtest/gtest.h>

#include <functional>

#include "effects/global_speed_controller.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "game/command.h"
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

// The dragons' flight to the next arena's paths, walked: its payments by frame and, moved on by
// the walk, every dragon as the frames leave it (mid-flight, landed, on its path), as far as the
// walk takes the flights.
TEST(DragonFlightWalk, PaysAndPlacesAsTheFramesOfTheFlight) {
  LogCapture quiet;
  std::shared_ptr<Content::DataSet> data = Content::LoadDataSet();
  // The same village twice: the arena bought, the dragons on their way.
  auto start = [&data] {
    auto session = VillageSession(data, ReturningStore(0, 2, 7, 1e9));
    session->Step(3);
    session->Click(App::HudButton::Play);
    session->Step(3);
    EXPECT_TRUE(session->Click(App::HudButton::Arena)) << ToString(session->View(App::HudButton::Arena).refusal);
    session->Step(2);
    return session;
  };
  auto flying = [] {
    std::vector<Truck::Dragon*> all;
    for (const auto& track : CurrentPathSet()->TrackPathes()) {
      for (const auto& unit : track->Trucks()) {
        auto* dragon = dynamic_cast<Truck::Dragon*>(unit.Get());
        if (dragon && (dragon->isChangingPathSpline() || dragon->landing())) all.push_back(dragon);
      }
    }
    return all;
  };
  struct Standing {
    Vector3 position;
    Quaternion rotation;
    bool flies, landing;
    float distance;
    double laps;
  };
  auto standing = [](const Truck::Dragon& d) {
    return Standing{d.transform()->position(), d.transform()->rotation(), d.isChangingPathSpline(), d.landing(),
                    d.distanceTravelled, d.lapsDistance()};
  };
  // The frames themselves: the money of each, and the dragons after each.
  constexpr int64_t kFrames = 1500;
  std::vector<double> paid;
  std::vector<std::vector<Standing>> after;
  {
    auto session = start();
    const std::vector<Truck::Dragon*> dragons = flying();
    ASSERT_GE(dragons.size(), 3u);
    for (int64_t k = 0; k < kFrames; ++k) {
      const double before = session->Money();
      session->Step(1);
      paid.push_back(session->Money() - before);
      after.emplace_back();
      for (const Truck::Dragon* d : dragons) after.back().push_back(standing(*d));
    }
  }
  auto session = start();
  const std::vector<Truck::Dragon*> dragons = flying();
  Away::DragonVolumeCache volumes;
  // Played on (an alarm, a speed zone or a first payment on the way is played through) until a
  // walk made then takes every flight a good way, past a dragon's landing.
  int64_t played = 0, walked = 0, landsIn = 0;
  for (; played < kFrames / 2; ++played, session->Step(1)) {
    walked = kFrames - played;
    landsIn = kFrames;
    for (const Truck::Dragon* d : dragons) {
      if (!d->isChangingPathSpline() && !d->landing()) continue;
      for (const auto& track : CurrentPathSet()->TrackPathes()) {
        if (track->Path() != d->pathSpline.Get()) continue;
        int64_t toPath = 0;
        const int64_t frames = Away::DragonWalk::FlightWalkable(*track, *d, volumes, toPath);
        ASSERT_GE(frames, 0) << "every flight is known";
        walked = std::min(walked, frames);
        landsIn = std::min(landsIn, toPath);
      }
    }
    if (walked > 150 && landsIn + 20 < walked) break;
  }
  ASSERT_GT(walked, 150) << "the flights are walked a good way";
  ASSERT_LT(landsIn, walked) << "and past a dragon's landing";
  const Away::DragonWalk walk(*CurrentPathSet(), volumes, Away::IncomesOf(*FindBalance()));
  std::vector<int64_t> at;
  std::vector<double> money;
  walk.Plan(walked, 1, Application::kHeadlessFrameSeconds, at, money);
  std::vector<double> planned(static_cast<size_t>(walked), 0.0);
  for (size_t i = 0; i < at.size(); ++i) planned[static_cast<size_t>(at[i] - 1)] = money[i] - (i ? money[i - 1] : 0);
  double sum = 0;
  for (int64_t k = 0; k < walked; ++k) {
    const double frame = paid[static_cast<size_t>(played + k)];
    ASSERT_NEAR(planned[static_cast<size_t>(k)], frame, 1e-9) << "frame " << k + 1 << " of the walk";
    sum += frame;
  }
  EXPECT_GT(sum, 0) << "the dragons are paid on the way";
  // Moved on in two goes: mid-flight, then past the first landing.
  Away::DragonWalk moved(*CurrentPathSet(), volumes, Away::IncomesOf(*FindBalance()));
  int64_t done = 0;
  double earned = 0;
  for (const int64_t to : {landsIn / 2, walked}) {
    earned += moved.Apply(to - done, 1, Application::kHeadlessFrameSeconds);
    done = to;
    for (size_t i = 0; i < dragons.size(); ++i) {
      SCOPED_TRACE("dragon " + std::to_string(i) + " after " + std::to_string(done) + " frames");
      const Standing want = after[static_cast<size_t>(played + done - 1)][i], got = standing(*dragons[i]);
      EXPECT_TRUE(got.position == want.position && got.rotation == want.rotation);
      EXPECT_EQ(got.flies, want.flies);
      EXPECT_EQ(got.landing, want.landing);
      EXPECT_EQ(got.distance, want.distance);
      EXPECT_EQ(got.laps, want.laps);
    }
  }
  EXPECT_DOUBLE_EQ(earned, sum);
}

}  // namespace
}  // namespace Pelmora::Testing

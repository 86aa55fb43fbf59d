// The frame moves units a run at a time: each unit must end every frame exactly (bit for bit) where
// its own SetNextStep would have put it, once per frame, and only when its Update would run.
// A unit moves along its path as fast in hour 1,000 of a session as in hour 1.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effects/global_speed_controller.h"
#include "platform/engine/instantiate.h"
#include "platform/tasks/task.h"
#include "support/game_fixture.h"
#include "support/world_fixture.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using Pelmora::Truck::Dragon;
using Pelmora::Truck::Farmer;
using Pelmora::Truck::Truck;

// Position, rotation and distance of a unit, as raw bits.
std::vector<uint32_t> Bits(const Truck& t) {
  Vector3 p = t.transform()->position();
  Quaternion q = t.transform()->rotation();
  std::vector<uint32_t> bits;
  for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, t.distanceTravelled}) bits.push_back(std::bit_cast<uint32_t>(f));
  return bits;
}

class TruckStepTest;

struct Unit {
  Truck* unit;
  bool moves;  // whether the frame moves it (else it must stay as it is)
};

struct StepCase {
  const char* name;
  // Places the units (their Start has not run yet).
  std::function<std::vector<Unit>(TruckStepTest&)> make;
  // Acts between the start frame and the frames compared.
  std::function<void(const std::vector<Unit>&)> act;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class TruckStepTest : public WorldTest, public ::testing::WithParamInterface<StepCase> {
 public:
  void SetUp() override {
    WorldTest::SetUp();
    Load([this](Scene& s) {
      line = AddLine(s, "Line", 10, 100);
      circle = AddPath(s, "Circle", 10, 10, {0, 0, 50});
      AddSet(s, "Set", {line, circle});
    });
  }

  Dragon* DragonOn(TrackPath* path, float distance) {
    Dragon* d = NewDragon();
    path->AddTrack(d, distance, true);
    return d;
  }
  Farmer* FarmerOn(TrackPath* path, float distance, bool running) {
    Farmer* f = NewFarmer();
    path->AddTrack(f, distance, true);
    if (running) f->ChangeStateToRun();
    return f;
  }

  TrackPath* line = nullptr;
  TrackPath* circle = nullptr;
};

// After the updates of each of `frames` frames (the task moment comes after them and before
// the teardown): every unit against its twin, which is stepped by hand once per frame if the
// unit moves. Stops at a unit that is gone.
Task Compare(std::vector<Ref<Truck>> units, std::vector<Truck*> twins, std::vector<bool> moves, int frames,
             int* compared) {
  for (int frame = 0; frame < frames; ++frame) {
    co_await NextFrame();
    for (size_t i = 0; i < units.size(); ++i) {
      if (!units[i]) continue;
      if (moves[i]) twins[i]->SetNextStep();
      EXPECT_EQ(Bits(*units[i]), Bits(*twins[i])) << "unit " << i << ", frame " << frame;
      ++*compared;
    }
  }
}

TEST_P(TruckStepTest, EachUnitEndsTheFrameWhereItsOwnStepPutsIt) {
  const StepCase& c = GetParam();
  std::vector<Unit> units = c.make(*this);
  Step(1);  // they start
  if (c.act) c.act(units);
  // Twins: copies that the frame leaves alone (disabled), stepped by hand.
  std::vector<Ref<Truck>> refs;
  std::vector<Truck*> twins;
  std::vector<bool> moves;
  for (const Unit& u : units) {
    Truck* twin = Instantiate(u.unit);
    twin->setEnabled(false);
    // Running is not a field a copy takes over.
    if (auto* f = dynamic_cast<Farmer*>(u.unit); f && f->isRunning()) {
      static_cast<Farmer*>(twin)->ChangeStateToRun();
      twin->distanceTravelled = f->distanceTravelled;
    }
    refs.emplace_back(u.unit);
    twins.push_back(twin);
    moves.push_back(u.moves);
  }
  int compared = 0;
  Compare(refs, twins, moves, 2, &compared);
  Step(2);
  GlobalSpeedController::ChangeSpeed(2.5f);  // a boost changes every step alike
  Compare(refs, twins, moves, 2, &compared);
  Step(2);
  EXPECT_GT(compared, 0);
}

std::vector<Unit> One(Truck* t, bool moves = true) { return {{t, moves}}; }

const StepCase kCases[] = {
    {"DragonOnItsPath", [](TruckStepTest& t) { return One(t.DragonOn(t.line, 30)); }, nullptr},
    {"DragonManyTurnsAlongALoop",
     [](TruckStepTest& t) {
       Dragon* d = t.DragonOn(t.circle, 0);
       d->distanceTravelled = 123456.7f;
       return One(d);
     },
     nullptr},
    {"DragonJustBeforeTheLoopsEnd",
     [](TruckStepTest& t) {
       Dragon* d = t.DragonOn(t.circle, 0);
       d->distanceTravelled = std::nextafter(2 * t.circle->Path()->length(), 0.0f);
       return One(d);
     },
     nullptr},
    {"DragonReversing",
     [](TruckStepTest& t) {
       Dragon* d = t.DragonOn(t.circle, 0);
       d->endOfPathMode = EndOfPathInstruction::Reverse;
       d->distanceTravelled = 3 * t.circle->Path()->length() - 0.01f;
       return One(d);
     },
     nullptr},
    {"DragonStoppingAtTheEnd",
     [](TruckStepTest& t) {
       Dragon* d = t.DragonOn(t.line, 99.99f);
       d->endOfPathMode = EndOfPathInstruction::Stop;
       return One(d);
     },
     nullptr},
    {"DragonRemovedFromItsPathKeepsFollowingIt",
     [](TruckStepTest& t) {
       Dragon* d = t.DragonOn(t.line, 30);
       t.line->RemoveTrack(d);
       return One(d);
     },
     nullptr},
    {"DragonGivenOnlyAPathSpline",
     [](TruckStepTest& t) {
       Dragon* d = t.NewDragon();
       d->pathSpline = t.circle->path;
       d->distanceTravelled = 5;
       return One(d);
     },
     nullptr},
    {"RunningFarmer", [](TruckStepTest& t) { return One(t.FarmerOn(t.circle, 7, true)); }, nullptr},
    {"IdleFarmerStandsFacingAlongItsPath", [](TruckStepTest& t) { return One(t.FarmerOn(t.circle, 7, false)); },
     nullptr},
    {"FarmerWithoutAPath", [](TruckStepTest& t) { return One(t.NewFarmer()); }, nullptr},
    {"DisabledUnit", [](TruckStepTest& t) { return One(t.DragonOn(t.line, 30), false); },
     [](const std::vector<Unit>& u) { u[0].unit->setEnabled(false); }},
    {"UnitOnAnInactiveObject", [](TruckStepTest& t) { return One(t.FarmerOn(t.line, 30, true), false); },
     [](const std::vector<Unit>& u) { u[0].unit->gameObject()->SetActive(false); }},
    {"UnitDestroyedBeforeTheFrame", [](TruckStepTest& t) { return One(t.DragonOn(t.line, 30), false); },
     [](const std::vector<Unit>& u) { u[0].unit->Destroy(); }},
    {"ManyUnitsOnBothPathsInterleaved",
     [](TruckStepTest& t) {
       std::vector<Unit> units;
       for (int i = 0; i < 45; ++i) {
         TrackPath* path = i % 2 ? t.line : t.circle;
         if (i % 3 == 0) {
           units.push_back({t.FarmerOn(path, static_cast<float>(i), i % 2 == 0), i % 9 != 0});
         } else {
           units.push_back({t.DragonOn(path, static_cast<float>(i) * 1000.5f), i % 9 != 0});
         }
       }
       return units;
     },
     [](const std::vector<Unit>& units) {
       for (const Unit& u : units) {
         if (!u.moves) u.unit->setEnabled(false);
       }
     }},
};

INSTANTIATE_TEST_SUITE_P(Units, TruckStepTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A unit placed where a long session takes it: the distance it has travelled by then, as the
// float the design gives it.
struct LongSessionCase {
  const char* name;
  float distance;  // world units travelled
  EndOfPathInstruction mode;
  friend void PrintTo(const LongSessionCase& c, std::ostream* os) { *os << c.name; }
};

class LongSessionStepTest : public WorldTest, public ::testing::WithParamInterface<LongSessionCase> {};

// The place along the path moves by the speed, read from where the unit is drawn: a float that
// grew without bound stopped doing so once the step fell below half its spacing (2^20 units,
// about 116 hours at 2.5 a second), and long before that moved too fast or too slow.
TEST_P(LongSessionStepTest, AMinuteOfSteppingMovesTheUnitItsSpeedTimesAMinute) {
  TrackPath* circle = nullptr;
  Load([&](Scene& s) {
    circle = AddPath(s, "Circle", 10, 10, {0, 0, 0});
    AddSet(s, "Set", {circle});
  });
  Dragon* d = NewDragon();
  circle->AddTrack(d, 0, true);
  d->endOfPathMode = GetParam().mode;
  d->distanceTravelled = GetParam().distance;
  Step(1);
  const PathSpline* path = circle->Path();
  const float length = path->length();
  // The way along the path from one drawn place to the next, forward or back, the short way
  // round across the closed path's seam.
  float last = path->GetClosestDistanceAlongPath(d->transform()->position());
  double moved = 0;
  for (int frame = 0; frame < 3600; ++frame) {
    Step(1);
    float now = path->GetClosestDistanceAlongPath(d->transform()->position());
    float step = std::fabs(now - last);
    step = std::min(step, length - step);
    moved += step;
    last = now;
  }
  EXPECT_NEAR(moved, 2.5 * 60, 2.5 * 60 * 1e-3) << "placed at " << GetParam().distance;
}

const LongSessionCase kLongSessions[] = {
    {"Looping_Start", 3, EndOfPathInstruction::Loop},
    {"Looping_After10Hours", 90003, EndOfPathInstruction::Loop},
    {"Looping_At2Pow19", 524291, EndOfPathInstruction::Loop},
    {"Looping_At2Pow20", 1048579, EndOfPathInstruction::Loop},
    {"Looping_After1000Hours", 9000003, EndOfPathInstruction::Loop},
    {"Reversing_After1000Hours", 9000003, EndOfPathInstruction::Reverse},
};

INSTANTIATE_TEST_SUITE_P(Units, LongSessionStepTest, ::testing::ValuesIn(kLongSessions),
                         [](const auto& p) { return std::string(p.param.name); });

class LongSessionIncomeTest : public GameTest {
 protected:
  // Money earned over one hour of frames, every dragon placed first at `hours` hours of
  // travel plus its own offset along the path.
  double IncomeOfAnHourFrom(double hours, const std::vector<Dragon*>& dragons) {
    for (size_t i = 0; i < dragons.size(); ++i) {
      // Whole world units, so that the float holds the place exactly even at 1,000 hours.
      double offset = 12.0 * static_cast<double>(i % 5) + 3.0 * static_cast<double>(i / 5);
      dragons[i]->distanceTravelled = static_cast<float>(std::round(2.5 * 3600 * hours) + offset);
    }
    double before = game->money();
    Step(60 * 60 * 60);
    return game->money() - before;
  }
};

// An idle session: ten tier-1 dragons paying 1 at each pass of their path's money point. Their
// income in the hour after 1,000 hours of flying is the first hour's: the distance a unit
// travelled was a float that grows without bound, so that its speed drifted (+50 % after about
// 60 hours) and at 2^20 world units every dragon stopped.
TEST_F(LongSessionIncomeTest, IncomePerHourStaysTheFirstHoursForAThousandHours) {
  TestGame& g = StartGame();
  for (TrackPath* path : g.arenas[0].paths) {
    while (!path->IsFull()) g.AddDragon(path);
  }
  std::vector<Dragon*> dragons = g.Dragons();
  ASSERT_EQ(dragons.size(), 10u);
  const double first = IncomeOfAnHourFrom(0, dragons);
  ASSERT_GT(first, 1000) << "ten dragons pass a money point about 1,430 times an hour";
  EXPECT_NEAR(IncomeOfAnHourFrom(1000, dragons), first, first * 0.005) << "in hour 1,001";
}

}  // namespace
}  // namespace Pelmora::Testing

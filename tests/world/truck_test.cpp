// The frame moves units a run at a time: each unit must end every frame exactly (bit for bit) where
// its own SetNextStep would have put it, once per frame, and only when its Update would run.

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

}  // namespace
}  // namespace Pelmora::Testing

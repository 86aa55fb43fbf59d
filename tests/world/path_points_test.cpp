// Hide points, speed zones and farmer state changers, driven by units walking their paths.

#include <gtest/gtest.h>

#include "core/constants.h"
#include "platform/engine/instantiate.h"
#include "support/world_fixture.h"
#include "world/farmer_state_changer.h"
#include "world/hide_point.h"
#include "world/path_speed_by_time.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

// A farmer runs along a 20-unit line through one hide point at x 5. The point hides it by
// switching its object off, so the tests read hiding and reappearing from activeSelf alone.
class HidePointTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load([this](Scene& s) {
      line = AddLine(s, "Line", 5, 20);
      hide = AddVolume<HidePoint>(s, "Hide", {5, 0.5f, 0});
      // The point snaps to this spline: it is created 0.5 above the line, and the first test
      // expects it at y 0.
      hide->pathSpline = line->path;
      // Equal bounds leave one possible hide time, so the hide can be checked to the frame: 1000
      // ms is 60 frames of 1/60 s.
      hide->hideTimeMin = hide->hideTimeMax = 1000;
      line->pathPoints.emplace_back(hide);
      AddSet(s, "Set", {line});
    });
    farmer = NewFarmer();
    line->AddTrack(farmer, 0, true);
    farmer->ChangeStateToRun();
  }
  // Frames until the farmer's activity becomes `active`; -1 past `limit`.
  int FramesUntil(bool active, int limit) {
    // Steps before it looks, so a hit is at least 1 and a check for more than 0 tells it from a
    // miss.
    for (int n = 1; n <= limit; ++n) {
      Step(1);
      if (farmer->gameObject()->activeSelf() == active) return n;
    }
    return -1;
  }
  TrackPath* line = nullptr;
  HidePoint* hide = nullptr;
  Farmer* farmer = nullptr;
};

TEST_F(HidePointTest, FarmerHidesForItsTimeThenRunsOnAndHidesAgainOnItsNextWalk) {
  EXPECT_NEAR(hide->transform()->position().y, 0, 1e-3) << "snapped onto its path";
  ASSERT_GT(FramesUntil(false, 300), 0);
  // The line runs along x from 0, so on the first lap x equals the distance travelled.
  float hiddenAt = farmer->transform()->position().x;
  EXPECT_EQ(FramesUntil(true, 300), 60) << "1000 ms of game time";
  EXPECT_TRUE(farmer->isRunning());
  EXPECT_NEAR(farmer->distanceTravelled, hiddenAt, 0.05f) << "runs on from where it stood";
  // Reappearing inside the volume is an enter that only clears it.
  Step(30);
  EXPECT_TRUE(farmer->gameObject()->activeSelf());
  EXPECT_TRUE(hide->farmers.empty());
  // Round the 20-unit line and into the volume again.
  EXPECT_GT(FramesUntil(false, 600), 0);
}

TEST_F(HidePointTest, UnitsThatDoNotFollowThePointAreIgnored) {
  Load([this](Scene& s) {
    // Both lines lie in the same place, so the farmer on A does pass through the volume, and only
    // not being a follower keeps it visible.
    TrackPath* a = AddLine(s, "A", 5, 20);
    TrackPath* b = AddLine(s, "B", 5, 20);
    hide = AddVolume<HidePoint>(s, "Hide", {5, 0, 0});
    b->pathPoints.emplace_back(hide);  // the point belongs to B
    AddSet(s, "Set", {a, b});
    line = a;
  });
  farmer = NewFarmer();
  line->AddTrack(farmer, 0, true);
  farmer->ChangeStateToRun();
  EXPECT_EQ(FramesUntil(false, 300), -1);
}

// The zone keeps one base speed, overwritten at each enter and handed out at each exit. Leaving
// unit sizes aside, it spans x 9 to 11: the fast dragon enters after 3 / 4 = 0.75 s and slows to
// 1, the slow one after 6 / 2.5 = 2.4 s, when the fast one is at about 10.65. The 2.5 replaces the
// 4, and both leave with it.
TEST_F(WorldTest, SpeedZoneGivesEveryLeavingUnitTheSpeedOfTheLastToEnter) {
  TrackPath* line = nullptr;
  PathSpeedByTime* zone = nullptr;
  Load([&](Scene& s) {
    line = AddLine(s, "Line", 5, 100);
    zone = AddVolume<PathSpeedByTime>(s, "Zone", {10, 0, 0}, {2, 2, 2});
    zone->_speed = 1;
    line->pathPoints.emplace_back(zone);
    AddSet(s, "Set", {line});
  });
  auto make = [&](float speed, float distance) {
    Dragon* d = NewDragon();
    d->speed = speed;
    line->AddTrack(d, 0, true);
    // Set after AddTrack, which would put the second dragon a slot of 100 / 5 = 20 ahead of the
    // first.
    d->distanceTravelled = distance;
    return d;
  };
  Dragon* fast = make(4, 6);
  Dragon* slow = make(2.5f, 3);
  bool inside = false;
  for (int n = 0; n < 600; ++n) {
    Step(1);
    if (fast->speed == 1 && slow->speed == 1) inside = true;
  }
  EXPECT_TRUE(inside) << "both were in the zone at once";
  EXPECT_EQ(zone->baseSpeed(), 2.5f);
  EXPECT_EQ(fast->speed, 2.5f);
  EXPECT_EQ(slow->speed, 2.5f);
}

class FarmerStateChangerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load([this](Scene& s) {
      farmerSet = AddSet(s, "Farmers", {AddLine(s, "F0", 5, 100), AddLine(s, "F1", 5, 100)});
      dragonLine = AddLine(s, "D", 5, 100);
      AddSet(s, "Dragons", {dragonLine});
      changer = AddVolume<Truck::FarmerStateChanger>(s, "Changer", {10, 0, 0}, {2, 2, 2});
      changer->pathesData = farmerSet;
      listening = changer->OnStateChanged.Add([this] { ++changed; });
    });
    // On each path the farmers stand idle at about 50 and 70, a slot apart and clear of the
    // changer at x 10.
    for (const auto& p : farmerSet->TrackPathes()) {
      for (int i = 0; i < 2; ++i) p->AddTrack(NewFarmer(), 50, true);
    }
  }
  bool AnyFarmerRuns() {
    // Farmers are level 0 and this set holds no other units, which the cast relies on.
    for (auto* t : farmerSet->GetTracksByLevelFromAllPathes(0)) {
      if (static_cast<Farmer*>(t)->isRunning()) return true;
    }
    return false;
  }
  PathesData* farmerSet = nullptr;
  TrackPath* dragonLine = nullptr;
  Truck::FarmerStateChanger* changer = nullptr;
  int changed = 0;
  Pelmora::Platform::Subscription listening;
};

TEST_F(FarmerStateChangerTest, FarmerDoesNothingAndTheFirstDragonSetsEveryFarmerRunningOnce) {
  auto* walker = NewFarmer();
  dragonLine->AddTrack(walker, 5, true);
  walker->ChangeStateToRun();
  Step(200);
  // The walker itself is running, but on a path of the other set, so it does not count here.
  EXPECT_FALSE(AnyFarmerRuns());
  EXPECT_EQ(changed, 0);

  // Two dragons reach it in the same frame.
  for (int i = 0; i < 2; ++i) {
    Dragon* d = NewDragon();
    dragonLine->AddTrack(d, 0, true);
    // Overrides the slot spacing so that both start level, 1 unit short of the volume; 60 frames
    // at 2.5 a second carry them to 10.5.
    d->distanceTravelled = 8;
  }
  Step(60);
  EXPECT_EQ(changed, 1);
  for (auto* t : farmerSet->GetTracksByLevelFromAllPathes(0)) EXPECT_TRUE(static_cast<Farmer*>(t)->isRunning());
  EXPECT_EQ(scene().Find("Changer"), nullptr) << "it removed itself";
}

}  // namespace
}  // namespace Pelmora::Testing

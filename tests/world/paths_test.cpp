// Paths and path sets: spacing of new units, capacity, followers, saved counts and maxima, and
// the unit catalogue.

#include <gtest/gtest.h>

#include "platform/engine/instantiate.h"
#include "platform/random/random.h"
#include "support/world_fixture.h"
#include "world/path_point.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;

class PathsTest : public WorldTest {
 protected:
  // A 100-unit line for four units, with one point on it.
  void LoadLineWithPoint() {
    Load([this](Scene& s) {
      line = AddLine(s, "Line", 4, 100);
      point = s.CreateGameObject("Point")->AddComponent<PathPoint>();
      line->pathPoints.emplace_back(point);
      AddSet(s, "Set", {line});
    });
  }
  TrackPath* line = nullptr;
  PathPoint* point = nullptr;
};

TEST_F(PathsTest, NewUnitsStartOneSlotAheadOfTheLastAdded) {
  LoadLineWithPoint();
  Step(1);  // a frame's delta time for the first step taken inside AddTrack
  // The slot is the path's length over its capacity: 100 / 4.
  EXPECT_NEAR(line->spawnSaveDistance(), 25, 1e-3);
  std::vector<Dragon*> ds;
  for (int i = 0; i < 5; ++i) ds.push_back(NewDragon());
  line->AddTrack(ds[0], 10, true);
  const float step = 2.5f / 60;
  EXPECT_NEAR(ds[0]->distanceTravelled, 10 + step, 1e-4) << "the first step is part of AddTrack";
  line->AddTrack(ds[1], 0, true);
  // The 0 passed in would count only on an empty path. The second dragon goes a slot ahead of
  // where the first is now, 10 + step + 25, and then takes a step of its own.
  EXPECT_NEAR(ds[1]->distanceTravelled, 35 + 2 * step, 1e-4);
  line->AddTrack(ds[2], 0, true);
  EXPECT_FALSE(line->IsFull());
  line->AddTrack(ds[3], 0, true);
  EXPECT_TRUE(line->IsFull());
  line->AddTrack(ds[4], 0, true);
  EXPECT_EQ(line->Trucks().size(), 5u) << "a full path still takes what it is given";
  EXPECT_EQ(point->Followers().size(), 5u);

  // Adding a unit that is already on the path must change nothing: no new place, no second entry
  // in either list, no event.
  float before = ds[1]->distanceTravelled;
  int changes = 0;
  Platform::Subscription listening = line->OnTracksCountChange.Add([&] { ++changes; });
  line->AddTrack(ds[1], 0, true);
  EXPECT_EQ(ds[1]->distanceTravelled, before);
  EXPECT_EQ(line->Trucks().size(), 5u);
  EXPECT_EQ(point->Followers().size(), 5u);
  EXPECT_EQ(changes, 0);
  line->RemoveTrack(ds[1]);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(line->IscontainsTrack(ds[1]));
  EXPECT_TRUE(point->IsFollower(ds[1])) << "leaving the path keeps it a follower";
}

TEST_F(PathsTest, DestroyedUnitsLeaveTheListsTheyWereOn) {
  LoadLineWithPoint();
  Dragon* a = NewDragon();
  line->AddTrack(a, 0, true);
  // The object goes at the end of a frame, so a frame has to pass before the lists are read.
  Platform::Destroy(a->gameObject());
  Step(1);
  EXPECT_TRUE(line->Trucks().empty());
  Dragon* b = NewDragon();
  line->AddTrack(b, 7, true);
  // If the dead dragon still counted as the last added, b would start a slot ahead of it instead
  // of at the 7 passed in.
  EXPECT_NEAR(b->distanceTravelled, 7 + 2.5f / 60, 1e-4) << "placed as on an empty path";
  EXPECT_EQ(point->Followers().size(), 1u);
  // Read after each death, the next one too (the list is swept again whenever an object went).
  Dragon* c = NewDragon();
  line->AddTrack(c, 0, true);
  ASSERT_EQ(line->Trucks().size(), 2u);
  Platform::Destroy(b->gameObject());
  Step(1);
  ASSERT_EQ(line->Trucks().size(), 1u);
  EXPECT_EQ(line->Trucks()[0].Get(), c);
  Platform::Destroy(c->gameObject());
  Step(1);
  EXPECT_TRUE(line->Trucks().empty());
}

// Covers the division by a capacity of 0: the slot must come out as 0, and 0 units out of 0 count
// as full.
TEST_F(PathsTest, PathOfNoCapacityIsAlwaysFull) {
  Load([&](Scene& s) {
    line = AddLine(s, "Line", 0, 100);
    AddSet(s, "Set", {line});
  });
  EXPECT_TRUE(line->IsFull());
  EXPECT_EQ(line->spawnSaveDistance(), 0);
}

TEST_F(PathsTest, PointSnapsOntoItsPath) {
  Load([&](Scene& s) {
    TrackPath* circle = AddPath(s, "Circle", 4, 10);
    GameObject* go = s.CreateGameObject("Point");
    // Off the circle in both height and radius. The nearest place on a circle of radius 10 about
    // the origin is straight in from z 14 to 10 and down from y 2 to 0.
    go->transform()->setPosition({0, 2, 14});
    point = go->AddComponent<PathPoint>();
    // The spline alone is enough for snapping; the point is not in the path's pathPoints.
    point->pathSpline = circle->path;
  });
  Vector3 p = point->transform()->position();
  EXPECT_NEAR(p.x, 0, 0.01f);
  EXPECT_NEAR(p.y, 0, 0.01f);
  EXPECT_NEAR(p.z, 10, 0.01f);
}

TEST_F(PathsTest, FreshStoreGivesZeroCountsAndTheStartMaxima) {
  PathesData* set = nullptr;
  TrackPath* a = nullptr;
  Load([&](Scene& s) {
    a = AddLine(s, "A", 6, 100);
    // Differs from the 6 the line is made with, so a maximum of 3 can only come from this start
    // value.
    a->startMaxTracksCount = 3;
    set = AddSet(s, "Set", {a});
  });
  EXPECT_EQ(set->SavedData(), (std::array<int32_t, 5>{0, 0, 0, 0, 0}));
  EXPECT_EQ(a->CurrentMaxTrucksCount(), 3);
}

TEST_F(PathsTest, SavedMaximaComeBackAndCountsAreSavedPerTier) {
  // The key carries the path's index in its set, so 1 is B. It is written before Load because the
  // set takes up saved maxima as the scene comes up.
  PrefsStore::SetInt("PATH_1_CURRENT_MAX_TRUCKS_COUNT", 9);
  PathesData* set = nullptr;
  TrackPath *a = nullptr, *b = nullptr;
  Load([&](Scene& s) {
    a = AddLine(s, "A", 6, 100);
    b = AddLine(s, "B", 6, 100);
    set = AddSet(s, "Set", {a, b});
  });
  EXPECT_EQ(a->CurrentMaxTrucksCount(), 6);
  // The saved 9 replaces B's start value and is not held to the 6 the line was made with.
  EXPECT_EQ(b->CurrentMaxTrucksCount(), 9);
  a->AddTrack(NewDragon(1), 0, true);
  b->AddTrack(NewDragon(3), 0, true);
  b->AddTrack(NewDragon(1), 0, true);
  a->AddTrack(NewFarmer(), 0, true);
  set->SaveData();
  // Entry i counts tier i + 1 over both paths: tier 1 has one dragon on A and one on B, tier 3 has
  // one on B.
  EXPECT_EQ(set->SavedData(), (std::array<int32_t, 5>{2, 0, 1, 0, 0})) << "farmers are never counted";
  EXPECT_EQ(PrefsStore::GetInt("TRUCKS_WITH_LEVEL1_COUNT"), 2);
  EXPECT_EQ(PrefsStore::GetInt("PATH_0_CURRENT_MAX_TRUCKS_COUNT"), 6);
  // No write is left waiting once SaveData has returned.
  EXPECT_EQ(PrefsStore::backend().PendingCount(), 0u);
  std::vector<Truck::Truck*> ones = set->GetTracksByLevelFromAllPathes(1);
  ASSERT_EQ(ones.size(), 2u);
  EXPECT_EQ(ones[0], a->Trucks()[0].Get()) << "path by path in array order";
  EXPECT_TRUE(set->IsAnyPathEvailable());
}

TEST_F(PathsTest, CatalogueLookups) {
  Truck::Truck* t = nullptr;
  EXPECT_TRUE(dragons.TryGetTrackByLevel(3, t));
  EXPECT_EQ(t->Level, 3);
  EXPECT_FALSE(dragons.TryGetTrackByLevel(6, t));
  // A failed lookup clears the out pointer, which still held the tier-3 template.
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(dragons.TrackTiersCount(), 5);
  EXPECT_TRUE(dragons.IsCanBeMerged(4));
  // Merging needs a tier above to turn into, and 5 is the highest here.
  EXPECT_FALSE(dragons.IsCanBeMerged(5));
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(farmers.TryGetRandomTrackByLevel(0, t));
    EXPECT_EQ(t, farmers.tracks[0].Get()) << "one matching template is always the one";
  }
  EXPECT_FALSE(farmers.TryGetRandomTrackByLevel(1, t));
  farmers.tracks.emplace_back(MakeFarmerTemplate("Farmer B"));
  // A fixed seed makes the 50 draws the same in each run, so the check that both templates turn up
  // cannot fail by chance.
  Random::InitState(3);
  std::set<Truck::Truck*> seen;
  for (int i = 0; i < 50; ++i) {
    farmers.TryGetRandomTrackByLevel(0, t);
    seen.insert(t);
  }
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace Pelmora::Testing

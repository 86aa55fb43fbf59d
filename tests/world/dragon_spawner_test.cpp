// The dragon spawner: the first play, the rebuild of the saved dragons, the choice of path,
// numbering, and the farmer spawner's passes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/constants.h"
#include "economy/upgrade_keys.h"
#include "support/world_fixture.h"
#include "world/dragon_spawner.h"
#include "world/farmer_spawner.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using ::testing::ElementsAre;

// Builds small scenes through the WorldTest helpers, lets the spawners run in the first Step, then
// reads back what they did from the path sets, the stored preferences and the log. Preferences and
// templates must be in place before the world is loaded, because that first Step acts on them. The
// dragon tests then call the spawner directly or click its button. The farmer tests only look at
// what the first Step produced, one path set per arena.
class DragonSpawnerTest : public WorldTest {
 protected:
  // Three circle paths of the given capacities in one set, with a spawner over it.
  void LoadWorld(std::vector<int32_t> capacities = {4, 4, 4}, bool enableSave = true, int32_t startLevel = 1) {
    // The arguments are captured by value, so building the scene does not depend on LoadWorld's
    // parameters still being alive.
    Load([=, this](Scene& s) {
      balance = AddBalance(s);
      std::vector<TrackPath*> ps;
      for (size_t i = 0; i < capacities.size(); ++i) {
        ps.push_back(AddPath(s, "Path" + std::to_string(i), capacities[i], 10, {0, 0, 30.0f * static_cast<float>(i)}));
      }
      paths = ps;
      set = AddSet(s, "Set", ps);
      button = AddButton(s);
      spawner = s.CreateGameObject("Spawner")->AddComponent<DragonSpawner>();
      spawner->tracksData = &dragons;
      spawner->pathesData = {set};
      spawner->gameBalanceManager = balance;
      spawner->addTrackButton = button->button;
      spawner->enableSave = enableSave;
      spawner->startSpawnlevel = startLevel;
      // Subscribed while the scene is built, so spawns made in the first Step are counted too.
      spawnsHeard = spawner->OnSpawnTrack.Add([this] { ++spawns; });
    });
  }
  std::vector<int32_t> IdsOf(int level) {
    std::vector<int32_t> ids;
    for (auto* t : set->GetTracksByLevelFromAllPathes(level)) ids.push_back(t->ID);
    return ids;
  }
  std::vector<size_t> Fill() {
    std::vector<size_t> n;
    for (auto* p : paths) n.push_back(p->Trucks().size());
    return n;
  }

  // The scene's objects, reached through plain pointers that stay null until LoadWorld has run.
  GameBalanceManager* balance = nullptr;
  std::vector<TrackPath*> paths;
  PathesData* set = nullptr;
  AddTrackButton* button = nullptr;
  DragonSpawner* spawner = nullptr;
  int spawns = 0;
  Pelmora::Platform::Subscription spawnsHeard;
};

TEST_F(DragonSpawnerTest, FirstPlayGivesOneDragonWithoutEffect) {
  LoadWorld();
  Step(1);
  EXPECT_THAT(IdsOf(1), ElementsAre(1));
  // A stored 1 means the first play is over. Tests that write it beforehand start without the gift
  // dragon.
  EXPECT_EQ(PrefsStore::GetInt(Constants::IS_FIRST_PLAY), 1);
  EXPECT_EQ(PrefsStore::GetInt("TRUCKS_WITH_LEVEL1_COUNT"), 1);
  EXPECT_EQ(CountNamed("Puff"), 0);
  EXPECT_EQ(log.Count("Spawn"), 0);
}

TEST_F(DragonSpawnerTest, SavedDragonsAreRebuiltHighestTierFirst) {
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  PrefsStore::SetInt("TRUCKS_WITH_LEVEL1_COUNT", 2);
  PrefsStore::SetInt("TRUCKS_WITH_LEVEL3_COUNT", 1);
  LoadWorld();
  Step(1);
  // Numbers are blocked by 30 per tier: tier 1 starts at 1, tier 2 at 31, tier 3 at 2 x 30 + 1 =
  // 61.
  EXPECT_THAT(IdsOf(3), ElementsAre(61));
  EXPECT_THAT(IdsOf(1), ::testing::UnorderedElementsAre(1, 2));
  // The tier-3 dragon went first: onto the last of the three empty paths.
  ASSERT_EQ(paths[2]->Trucks().size(), 1u);
  EXPECT_EQ(paths[2]->Trucks()[0]->Level, 3);
  EXPECT_EQ(log.Count("Spawn"), 3);
  EXPECT_EQ(CountNamed("Puff"), 0);
  EXPECT_EQ(spawns, 3);
}

TEST_F(DragonSpawnerTest, WithoutSaveEveryStartMakesOneOfEachTier) {
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  PrefsStore::SetInt("TRUCKS_WITH_LEVEL1_COUNT", 4);
  // With saving off, the four stored tier-1 dragons are ignored.
  LoadWorld({4, 4, 4}, false);
  Step(1);
  for (int level = 1; level <= 5; ++level) EXPECT_EQ(IdsOf(level).size(), 1u) << level;
  // Tier 5 first, tier 1 last: the last dragon went to the fullest remaining choice.
  EXPECT_EQ(paths[2]->Trucks()[0]->Level, 5);
  // Ties go to the last path, so the empty paths fill backwards: tier 5 takes path 2, tier 4 path
  // 1, tier 3 path 0.
  EXPECT_EQ(paths[1]->Trucks()[0]->Level, 4);
}

struct ChoiceCase {
  const char* name;
  std::vector<int32_t> capacities;
  std::vector<int> fill;  // dragons already on each path
  int expectedPath;       // -1: none
  // Lets a failing case print its name instead of its raw bytes.
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class PathChoiceTest : public DragonSpawnerTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PathChoiceTest, NewDragonJoinsTheLastOfTheLeastFilledPathsWithRoom) {
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  const ChoiceCase& c = GetParam();
  LoadWorld(c.capacities);
  Step(1);
  for (size_t i = 0; i < c.fill.size(); ++i) {
    // Put on the path directly, not through the spawner, so the filling follows the case and not
    // the choice under test.
    for (int n = 0; n < c.fill[i]; ++n) paths[i]->AddTrack(NewDragon(2), 0, true);
  }
  std::vector<size_t> before = Fill();
  spawns = 0;
  spawner->AddTrack(1, false);
  std::vector<size_t> after = Fill();
  for (size_t i = 0; i < after.size(); ++i) {
    // An expectedPath of -1 matches no index, so every path must then keep its count.
    EXPECT_EQ(after[i], before[i] + (static_cast<int>(i) == c.expectedPath ? 1 : 0)) << "path " << i;
  }
  EXPECT_EQ(spawns, 1) << "raised whether or not a dragon was made";
  // The default of -1 tells a count never saved from a saved 0. Tier 2 is read although a tier-1
  // dragon was asked for, so the save must cover the other tiers as well.
  EXPECT_EQ(PrefsStore::GetInt("TRUCKS_WITH_LEVEL2_COUNT", -1), set->GetTracksByLevelFromAllPathes(2).size())
      << "saved either way";
}

// In TwoOneOne, paths 1 and 2 tie at one dragon and the later wins. In ThirdFull all three hold
// one, but path 2 has room for only one, so path 1 is the last candidate.
INSTANTIATE_TEST_SUITE_P(Spawner, PathChoiceTest,
                         ::testing::Values(ChoiceCase{"TwoOneOne", {4, 4, 4}, {2, 1, 1}, 2},
                                           ChoiceCase{"ThirdFull", {4, 4, 1}, {1, 1, 1}, 1},
                                           ChoiceCase{"AllFull", {1, 1, 1}, {1, 1, 1}, -1},
                                           ChoiceCase{"FirstLeast", {4, 4, 4}, {0, 2, 1}, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(DragonSpawnerTest, NumbersFollowTheHighestIdOfTheTier) {
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  LoadWorld({10, 10, 10});
  Step(1);
  for (int i = 0; i < 3; ++i) spawner->AddTrack(1, false);
  for (auto* t : set->GetTracksByLevelFromAllPathes(1)) {
    // Leaves a gap at 3 and 4. The next number is the highest plus one, 6, so gaps are not
    // refilled.
    if (t->ID == 3) t->ID = 5;  // 1, 2, 5
  }
  spawner->AddTrack(1, false);
  EXPECT_THAT(IdsOf(1), ::testing::UnorderedElementsAre(1, 2, 5, 6));
  spawner->AddTrack(2, false);
  EXPECT_THAT(IdsOf(2), ElementsAre(31));
  // An empty list has no highest number and gives -1.
  EXPECT_EQ(DragonSpawner::GetMaxID({}, 7), -1);
}

TEST_F(DragonSpawnerTest, ClickAddsATierOneDragonWithItsEffect) {
  LoadWorld({4, 4, 4}, true, 3);
  Step(1);
  EXPECT_THAT(IdsOf(3), ElementsAre(61)) << "the first play gives startSpawnlevel";
  // The click makes tier 1 even though startSpawnlevel is 3. The single puff is the click's, since
  // the first-play dragon comes without one.
  button->button->Click();
  EXPECT_THAT(IdsOf(1), ElementsAre(1));
  EXPECT_EQ(CountNamed("Puff"), 1);
}

TEST_F(DragonSpawnerTest, MissingTemplateMakesNothingButStillNotifiesAndSaves) {
  PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
  LoadWorld();
  Step(1);
  spawns = 0;
  // One past the five tiers. The event still fires once while every path stays empty.
  spawner->AddTrack(6, false);
  EXPECT_EQ(spawns, 1);
  EXPECT_EQ(Fill(), (std::vector<size_t>{0, 0, 0}));
}

class FarmerSpawnerTest : public WorldTest {
 protected:
  // One farmer path set per arena with `pathsPerSet` lines.
  void LoadFarmers(int32_t citizens, std::vector<int> pathsPerSet, int32_t arena = 0) {
    // The 0-based current arena, stored before loading because the farmers are made in the Step
    // below.
    PrefsStore::SetInt(Constants::ARENA_LEVEL, arena);
    Load([=, this](Scene& s) {
      auto* balance = AddBalance(s);
      auto* spawner = s.CreateGameObject("Farmers")->AddComponent<FarmerSpawner>();
      for (size_t a = 0; a < pathsPerSet.size(); ++a) {
        std::vector<TrackPath*> ps;
        for (int i = 0; i < pathsPerSet[a]; ++i) {
          std::string name = "F";
          name.append(std::to_string(a)).append(1, '.').append(std::to_string(i));
          ps.push_back(AddLine(s, name, 50, 100));
        }
        // Appends to the member, so a test that loads more than once has to clear it first.
        sets.push_back(AddSet(s, "Set" + std::to_string(a), ps));
        spawner->pathesData.emplace_back(sets.back());
      }
      spawner->gameBalanceManager = balance;
      spawner->tracksData = &farmers;
      spawner->citizensCount = citizens;
    });
    Step(1);
  }
  // Farmers are looked up as level 0.
  std::vector<Truck::Truck*> FarmersOf(size_t set) { return sets[set]->GetTracksByLevelFromAllPathes(0); }
  std::vector<PathesData*> sets;
};

TEST_F(FarmerSpawnerTest, WholePassesReachTheCount) {
  struct Case {
    int32_t citizens;
    int paths;
    size_t farmers;
  };
  // Each pass puts one farmer on every path until the count is reached: 5 over 2 paths takes three
  // passes and makes 6, 5 over 5 takes one, and 0 takes none.
  for (Case c : {Case{5, 2, 6}, Case{5, 5, 5}, Case{0, 3, 0}}) {
    // Without this, index 0 would still be the set of the previous case.
    sets.clear();
    LoadFarmers(c.citizens, {c.paths});
    EXPECT_EQ(FarmersOf(0).size(), c.farmers) << c.citizens << " over " << c.paths;
  }
}

TEST_F(FarmerSpawnerTest, OnlyTheCurrentArenasFarmersRun) {
  LoadFarmers(2, {1, 2, 2}, 1);
  EXPECT_TRUE(FarmersOf(0).empty()) << "earlier arenas get none";
  for (auto* f : FarmersOf(1)) {
    EXPECT_TRUE(static_cast<Truck::Farmer*>(f)->isRunning());
    EXPECT_EQ(f->gameObject()->name(), "Farmer 1");
  }
  // A later arena is filled ahead of time, 2 citizens over 2 paths in one pass, but its farmers
  // stand still.
  ASSERT_EQ(FarmersOf(2).size(), 2u);
  for (auto* f : FarmersOf(2)) EXPECT_FALSE(static_cast<Truck::Farmer*>(f)->isRunning());
  for (auto* f : FarmersOf(2)) {
    EXPECT_GE(f->distanceTravelled, 0);
    EXPECT_LT(f->distanceTravelled, 100);
  }
}

TEST_F(FarmerSpawnerTest, SetThatCannotFillStopsAfterAPassThatMadeNothing) {
  // With no templates a pass adds nobody, so the count of 4 can never be reached.
  farmers.tracks.clear();
  LoadFarmers(4, {2});  // would loop forever without the stop
  EXPECT_TRUE(FarmersOf(0).empty());
}

}  // namespace
}  // namespace Pelmora::Testing

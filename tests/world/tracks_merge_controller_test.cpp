// Merging: which tier and which three dragons, the timing of a merge, and a purchase during its
// wait.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/constants.h"
#include "platform/tasks/task_internal.h"
#include "support/world_fixture.h"
#include "world/dragon_spawner.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::Testing {
namespace {

using namespace Platform;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Merger and spawner share one set of paths and one catalogue, and each spawn makes the merger
// choose anew. The tests follow dragons by their ids and the order of events by `heard`.
class MergeTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    PrefsStore::SetInt(Constants::IS_FIRST_PLAY, 1);
    Load([this](Scene& s) {
      auto* balance = AddBalance(s);
      // Two paths of ten, because the largest case below spawns 12 dragons.
      set = AddSet(s, "Set", {AddPath(s, "A", 10, 10), AddPath(s, "B", 10, 10, {0, 0, 30})});
      spawner = s.CreateGameObject("Spawner")->AddComponent<DragonSpawner>();
      spawner->tracksData = &dragons;
      spawner->pathesData = {set};
      spawner->gameBalanceManager = balance;
      merger = s.CreateGameObject("Merge")->AddComponent<TracksMergeController>();
      merger->trackSpawner = spawner;
      merger->pathesData = {set};
      merger->tracksData = &dragons;
      merger->gameBalanceManager = balance;
      listening = merger->OnMergeCalculated.Add([this](bool v) {
        // Notes whether IsMerging was still set when the event came, so that a test can tell which
        // of the two changed first.
        heard.push_back(std::string(v ? "true" : "false") + (merger->IsMerging ? " merging" : ""));
      });
    });
    EXPECT_THAT(heard, ElementsAre("false")) << "set when created";
    heard.clear();
    Step(1);
  }
  void Spawn(int level, int count) {
    for (int i = 0; i < count; ++i) spawner->AddTrack(level, false);
  }
  std::vector<int32_t> Ids(int level) {
    std::vector<int32_t> ids;
    for (auto* t : set->GetTracksByLevelFromAllPathes(level)) ids.push_back(t->ID);
    return ids;
  }
  std::vector<int32_t> Chosen() {
    std::vector<int32_t> ids;
    // An empty slot reads as -1, so a missing dragon shows up in the comparison.
    for (const auto& t : merger->calculatedMergeData()) ids.push_back(t ? t->ID : -1);
    return ids;
  }

  PathesData* set = nullptr;
  DragonSpawner* spawner = nullptr;
  TracksMergeController* merger = nullptr;
  std::vector<std::string> heard;
  Pelmora::Platform::Subscription listening;
};

TEST_F(MergeTest, EverySpawnRecomputesTheChoice) {
  Spawn(1, 2);
  EXPECT_THAT(heard, ElementsAre("false", "false"));
  heard.clear();
  Spawn(1, 1);
  // One spawn, two events: the old choice is dropped first, then the new one is announced. With
  // too few dragons only the first is raised.
  EXPECT_THAT(heard, ElementsAre("false", "true"));
  EXPECT_EQ(merger->CurrentMergeLevel(), 1);
}

struct ChoiceCase {
  const char* name;
  std::vector<int> perTier;  // dragons of tiers 1..5
  bool calculated;
  int level;
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class MergeChoiceTest : public MergeTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(MergeChoiceTest, LowestTierWithThreeWins) {
  const ChoiceCase& c = GetParam();
  // Spawns from the top tier down, so that a lower tier has to take over a choice already made: in
  // {3, 0, 5} the threes are chosen first, and the third tier-1 dragon moves the choice to 1.
  for (size_t i = c.perTier.size(); i-- > 0;) Spawn(static_cast<int>(i) + 1, c.perTier[i]);
  EXPECT_EQ(merger->IsCalculated(), c.calculated);
  // Without a choice the level may be left over from an earlier one, so it is not compared.
  if (c.calculated) {
    EXPECT_EQ(merger->CurrentMergeLevel(), c.level);
  }
}

INSTANTIATE_TEST_SUITE_P(Merge, MergeChoiceTest,
                         ::testing::Values(ChoiceCase{"TierTwoOverTwoOnes", {2, 3}, true, 2},
                                           ChoiceCase{"TierOneOverFiveThrees", {3, 0, 5}, true, 1},
                                           ChoiceCase{"TierFiveNeverMerges", {2, 2, 2, 2, 4}, false, 0},
                                           ChoiceCase{"NothingYet", {1}, false, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(MergeTest, MergeTakesTheThreeHighestIdsAndTimesItsSteps) {
  Spawn(1, 4);
  EXPECT_THAT(Chosen(), ElementsAre(4, 3, 2));
  heard.clear();
  merger->IsMerging = true;  // as the HUD sets it when it charges the merge
  merger->Merge();
  EXPECT_THAT(Ids(1), ElementsAre(1)) << "removed from their paths at once";
  EXPECT_EQ(CountNamed("Puff"), 3) << "three destroy effects in the same frame";
  // 20 frames are 333 ms, just short of the 350 ms wait; the 21st reaches it.
  Step(20);
  EXPECT_TRUE(Ids(2).empty());
  EXPECT_TRUE(merger->IsMerging);
  Step(1);  // 350 ms after the removal
  EXPECT_THAT(Ids(2), ElementsAre(31));
  EXPECT_FALSE(merger->IsMerging);
  EXPECT_THAT(heard, ElementsAre("false merging")) << "listeners hear the new choice before IsMerging clears";
  EXPECT_FALSE(merger->IsCalculated());
  EXPECT_EQ(merger->CurrentMergeLevel(), 1) << "the last merged tier stays";
  EXPECT_EQ(PrefsStore::GetInt("TRUCKS_WITH_LEVEL1_COUNT"), 1);
  EXPECT_EQ(PrefsStore::GetInt("TRUCKS_WITH_LEVEL2_COUNT"), 1);
}

TEST_F(MergeTest, MergeWithoutAChoiceDoesNothing) {
  Spawn(1, 2);
  merger->Merge();
  // Longer than the 21 frames a merge takes, so a late one would show.
  Step(30);
  EXPECT_EQ(Ids(1).size(), 2u);
  EXPECT_FALSE(merger->IsMerging);
}

// The tier to make is read when the wait ends, not when the merge starts. Three tier-2 dragons go
// in with the level at 2; the third tier-1 dragon, bought 5 frames into the wait, moves it to 1,
// so a tier-2 dragon comes out instead of a tier-3 one.
TEST_F(MergeTest, ATierOneDragonBoughtDuringTheWaitChangesWhatIsMadeAndChosen) {
  Spawn(2, 3);
  Spawn(1, 2);
  ASSERT_EQ(merger->CurrentMergeLevel(), 2);
  merger->IsMerging = true;
  merger->Merge();
  EXPECT_TRUE(Ids(2).empty());
  Step(5);
  Spawn(1, 1);  // bought during the wait
  EXPECT_EQ(merger->CurrentMergeLevel(), 1);
  Step(30);
  EXPECT_THAT(Ids(2), ElementsAre(31)) << "tier 1 + 1, read after the wait";
  EXPECT_THAT(Ids(1), UnorderedElementsAre(1, 2, 3)) << "the tier-1 dragons were not consumed";
  EXPECT_TRUE(merger->IsCalculated());
  EXPECT_EQ(merger->CurrentMergeLevel(), 1);
  EXPECT_THAT(Chosen(), ElementsAre(3, 2, 1));
}

TEST_F(MergeTest, MergeUnderWayEndsQuietlyWhenItsSceneGoes) {
  Spawn(1, 3);
  merger->Merge();
  // Replaces the scene in the middle of the wait. The 40 frames that follow run well past the
  // wait's 21, so a merge that carried on would have acted by then, and a waiting count of 0 shows
  // that its task does not linger.
  SceneManager::LoadScene(0);
  Step(40);
  EXPECT_EQ(TaskScheduler::WaitingCount(), 0u);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Test");
}

}  // namespace
}  // namespace Pelmora::Testing

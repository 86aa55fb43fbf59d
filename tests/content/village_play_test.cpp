// The default village played headless: the loading scene hands over to the village, the first
// dragon flies and pays, purchases work, and an arena upgrade moves the dragons on.

#include <gtest/gtest.h>

#include "content/data_set.h"
#include "core/ui_hider.h"
#include "economy/game_balance_manager.h"
#include "effects/fire_distributor.h"
#include "hud/global_speed_changer.h"
#include "hud/ui_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/scene_manager.h"
#include "platform/time/time.h"
#include "shell/game_manager.h"
#include "support/engine_fixture.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/farmer.h"
#include "world/farmer_state_changer.h"

namespace Pelmora::Content {
namespace {

using Platform::GameObject;
using Platform::SceneManager;

// Each test starts from a newly loaded data set with its scenes registered, then loads one itself:
// index 0 is the loading scene, 1 the village. The helpers search the scene's objects afresh on
// each call and keep no results, so counts taken before and after a step can differ.
class VillagePlayTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = LoadDataSet();
    RegisterScenes(data);
  }

  // Returns the first match in the scene's object order, or null when there is none, so callers
  // assert on the result before relying on it where absence is a plausible failure.
  template <class T>
  T* Find() {
    for (const auto& go : scene().objects()) {
      if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  // An object already marked for destruction may still be in the list, so it is left out of the
  // count.
  template <class T>
  int Count() {
    int n = 0;
    for (const auto& go : scene().objects()) n += go->GetComponent<T>() && !go->destroyPending() ? 1 : 0;
    return n;
  }
  // Counts 60 steps to the second and drops the fraction: 3 gives 180 steps, 0.01 gives none.
  static void Seconds(float s) { Step(static_cast<int>(s * 60)); }
  // Dragons of tier `level` not being destroyed.
  int DragonsOf(int level) {
    int n = 0;
    for (const auto& go : scene().objects()) {
      auto* d = go->GetComponent<Truck::Dragon>();
      n += d && d->Level == level && !go->destroyPending() ? 1 : 0;
    }
    return n;
  }
  // Farmers whose name ends with the arena index the spawner gave them, and how many run.
  std::pair<int, int> FarmersOfArena(int arena) {
    int all = 0, running = 0;
    std::string suffix = std::to_string(arena);
    // The leading space keeps indexes apart: " 1" ends "Farmer 1" but not "Farmer 11".
    suffix.insert(suffix.begin(), ' ');
    for (const auto& go : scene().objects()) {
      auto* f = go->GetComponent<Truck::Farmer>();
      if (!f || !go->name().ends_with(suffix)) continue;
      ++all;
      running += f->isRunning() ? 1 : 0;
    }
    return {all, running};
  }

  // Held for the whole test, because SetUp registers the scenes from it and the test body loads
  // them later.
  std::shared_ptr<DataSet> data;
};

TEST_F(VillagePlayTest, TheLoadingSceneHandsOverToTheVillage) {
  SceneManager::LoadScene(0);
  EXPECT_EQ(scene().name(), "Loading");
  // An upper bound: the handover may come at any step within these 180.
  Seconds(3);
  EXPECT_EQ(scene().name(), "Village");
  ASSERT_NE(Managers::GameManager::Instance(), nullptr);
  EXPECT_EQ(Managers::GameManager::Instance()->State(), Managers::GameState::MainMenu);
}

TEST_F(VillagePlayTest, TheFirstDragonFliesPaysAndTheFarmersLiveTheirLives) {
  SceneManager::LoadScene(1);
  Step(1);
  EXPECT_EQ(Count<Truck::Dragon>(), 1);
  EXPECT_GE(Count<Truck::Farmer>(), 8);
  UIManager* hud = Find<UIManager>();
  ASSERT_NE(hud, nullptr);
  // Starting from zero makes the later check prove that the money was earned during the 30
  // seconds.
  EXPECT_EQ(hud->Money(), 0);
  Seconds(30);
  EXPECT_GT(hud->Money(), 0) << "the first dragon passed a money point";
}

// The village file puts the fire before the spawners: on the first play the fire's start must
// not yet see the first dragon's "played" mark, or the whole village would burn at once.
TEST_F(VillagePlayTest, OnTheFirstPlayTheVillageBurnsOnlyAfterTheFirstPayment) {
  SceneManager::LoadScene(1);
  Step(1);
  auto* fire = Find<Animation::FireDistributor>();
  UIManager* hud = Find<UIManager>();
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(hud, nullptr);
  // Guards the index 0 access on the next line.
  ASSERT_FALSE(fire->locationFires.empty());
  const auto& village = fire->locationFires[0];
  // Ends at the first payment, or at frame 1800 so that a dragon that never pays fails the
  // assertion below instead of hanging the test. The check comes before the step, so the frame
  // that brings the payment is not itself checked.
  while (hud->Money() == 0 && Platform::Time::frameCount() < 60 * 30) {
    EXPECT_TRUE(village.wasIndexes().empty()) << "a fire before any payment";
    Step(1);
  }
  ASSERT_GT(hud->Money(), 0) << "the first dragon passed a money point";
  Seconds(3);
  EXPECT_GE(village.wasIndexes().size(), 1u);
  // Strictly less than the total: some of the village has burnt, but not all of it.
  EXPECT_LT(village.wasIndexes().size(), static_cast<size_t>(village.Count()));
}

TEST_F(VillagePlayTest, PurchasesAddDragonsAndAnArenaUpgradeMovesThemOn) {
  SceneManager::LoadScene(1);
  Step(1);
  UIManager* hud = Find<UIManager>();
  GameBalanceManager* balance = Find<GameBalanceManager>();
  ASSERT_NE(hud, nullptr);
  // Pays for the four purchases and the upgrade in advance, so the test need not wait for income.
  hud->AddMoney(1e7);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(hud->addTrackButton->button->Click());
    Step(2);
  }
  // The dragon present from the start plus the four bought.
  EXPECT_EQ(Count<Truck::Dragon>(), 5);
  ASSERT_TRUE(hud->arenaButton->button->Click());
  Step(2);
  // Levels count from zero, so 1 is the second arena, the same index used for pathesData below.
  EXPECT_EQ(balance->ArenaLevel(), 1);
  Seconds(10);
  const PathesData* arena2 = Find<DragonSpawner>()->pathesData[1].Get();
  // The dragons may be spread over several paths, so the sizes are summed; a total of 5 means that
  // none was left behind.
  size_t moved = 0;
  for (const auto& path : arena2->TrackPathes()) moved += path->Trucks().size();
  EXPECT_EQ(moved, 5u);
}

TEST_F(VillagePlayTest, TheMainMenuPlayButtonShowsTheHud) {
  SceneManager::LoadScene(1);
  Step(2);
  GameObject* menu = scene().Find("Main Menu");
  ASSERT_NE(menu, nullptr);
  UIManager* hud = Find<UIManager>();
  auto* hudScreen = hud->GetComponent<HCPelmoraCore::UIHider>();
  ASSERT_NE(hudScreen, nullptr);
  EXPECT_TRUE(hudScreen->isHidden) << "the menu first";
  EXPECT_FALSE(menu->GetComponent<HCPelmoraCore::UIHider>()->isHidden);
  ASSERT_TRUE(scene().Find("Play")->GetComponent<Platform::Button>()->Click());
  Step(1);
  // One click has to change the game state, show the HUD and hide the menu.
  EXPECT_EQ(Managers::GameManager::Instance()->State(), Managers::GameState::Game);
  EXPECT_FALSE(hudScreen->isHidden);
  EXPECT_TRUE(menu->GetComponent<HCPelmoraCore::UIHider>()->isHidden);
}

TEST_F(VillagePlayTest, AMergeTurnsThreeDragonsIntoOneOfTheNextTier) {
  SceneManager::LoadScene(1);
  Step(1);
  UIManager* hud = Find<UIManager>();
  hud->AddMoney(1e6);
  // Two purchases and the first dragon make the three of tier 1 that the merge uses up.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(hud->addTrackButton->button->Click());
    Step(2);
  }
  ASSERT_EQ(DragonsOf(1), 3);
  ASSERT_TRUE(hud->mergeButton->button->Click());
  // Time for the merge to finish; dragons already being destroyed are not counted by DragonsOf.
  Seconds(4);
  EXPECT_EQ(DragonsOf(1), 0);
  EXPECT_EQ(DragonsOf(2), 1);
}

TEST_F(VillagePlayTest, TheNextArenasFarmersRunOnceTheFirstDragonReachesTheirAlarm) {
  SceneManager::LoadScene(1);
  Step(1);
  auto [firstArena, firstRunning] = FarmersOfArena(0);
  EXPECT_GT(firstArena, 0);
  EXPECT_EQ(firstRunning, firstArena) << "the current arena's farmers run from the start";
  auto [nextArena, nextRunning] = FarmersOfArena(1);
  EXPECT_GT(nextArena, 0);
  EXPECT_EQ(nextRunning, 0) << "a later arena's farmers stand";
  UIManager* hud = Find<UIManager>();
  hud->AddMoney(1e6);
  ASSERT_TRUE(hud->arenaButton->button->Click());
  Step(1);
  EXPECT_TRUE(Find<GlobalSpeedChanger>()->dontChangeSpeed()) << "the boost waits for the alarm";
  Seconds(60);
  // Compared with the head count taken before the upgrade, so it fails if even one of these
  // farmers still stands or is missing.
  EXPECT_EQ(FarmersOfArena(1).second, nextArena);
  EXPECT_FALSE(Find<GlobalSpeedChanger>()->dontChangeSpeed());
}

}  // namespace
}  // namespace Pelmora::Content

// The default village played headless: the loading scene hands over to the village, the first
// dragon flies and pays, purchases work, and an arena upgrade moves the dragons on.

#include <gtest/gtest.h>

#include "content/data_set.h"
#include "economy/game_balance_manager.h"
#include "hud/ui_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/scene_manager.h"
#include "shell/game_manager.h"
#include "support/engine_fixture.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/farmer.h"

namespace Pelmora::Content {
namespace {

using Platform::GameObject;
using Platform::SceneManager;

class VillagePlayTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = LoadDataSet();
    RegisterScenes(data);
  }

  template <class T>
  T* Find() {
    for (const auto& go : scene().objects()) {
      if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  int Count() {
    int n = 0;
    for (const auto& go : scene().objects()) n += go->GetComponent<T>() && !go->destroyPending() ? 1 : 0;
    return n;
  }
  static void Seconds(float s) { Step(static_cast<int>(s * 60)); }

  std::shared_ptr<DataSet> data;
};

TEST_F(VillagePlayTest, TheLoadingSceneHandsOverToTheVillage) {
  SceneManager::LoadScene(0);
  EXPECT_EQ(scene().name(), "Loading");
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
  EXPECT_EQ(hud->Money(), 0);
  Seconds(30);
  EXPECT_GT(hud->Money(), 0) << "the first dragon passed a money point";
}

TEST_F(VillagePlayTest, PurchasesAddDragonsAndAnArenaUpgradeMovesThemOn) {
  SceneManager::LoadScene(1);
  Step(1);
  UIManager* hud = Find<UIManager>();
  GameBalanceManager* balance = Find<GameBalanceManager>();
  ASSERT_NE(hud, nullptr);
  hud->AddMoney(1e7);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(hud->addTrackButton->button->Click());
    Step(2);
  }
  EXPECT_EQ(Count<Truck::Dragon>(), 5);
  ASSERT_TRUE(hud->arenaButton->button->Click());
  Step(2);
  EXPECT_EQ(balance->ArenaLevel(), 1);
  Seconds(10);
  const PathesData* arena2 = Find<DragonSpawner>()->pathesData[1].Get();
  size_t moved = 0;
  for (const auto& path : arena2->TrackPathes()) moved += path->Trucks().size();
  EXPECT_EQ(moved, 5u);
}

}  // namespace
}  // namespace Pelmora::Content

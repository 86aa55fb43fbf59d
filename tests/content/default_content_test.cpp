// The game's own data: it passes the check, and the village holds what the game needs.

#include <gtest/gtest.h>

#include <set>

#include "camera/camera_manager.h"
#include "camera/camera_mover.h"
#include "content/data_set.h"
#include "effects/fire_distributor.h"
#include "hud/global_speed_changer.h"
#include "hud/tap_button.h"
#include "hud/ui_manager.h"
#include "platform/fx/scenery.h"
#include "platform/spline/path_spline.h"
#include "support/engine_fixture.h"
#include "world/add_money_point.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/farmer_spawner.h"
#include "world/farmer_state_changer.h"
#include "world/hide_point.h"
#include "world/path_speed_by_time.h"

namespace Pelmora::Content {
namespace {

using Platform::GameObject;

// CheckData returns its faults as lines of text, so an empty list is the pass. Called without a
// folder it reads the game's own data. The whole list is printed on failure, because a bare false
// would not say which file to look at.
TEST(DefaultContentTest, PassesTheCheck) {
  std::vector<std::string> faults = CheckData();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Gives each test a data set loaded afresh and the scene of build number 1, built into a scene
// object separate from the one the engine fixture runs. Tests look components up by type with All
// and One, so they do not depend on object names.
class VillageTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    data = LoadDataSet();
    data->BuildScene(1, village);
  }

  // Collects in the order of the scene's object list. The farmer alarm test relies on this when it
  // pairs the alarm at index i with arena level i. The pointers own nothing and are good only
  // while village lives.
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (const auto& go : village.objects()) {
      for (T* c : go->GetComponents<T>()) out.push_back(c);
    }
    return out;
  }
  // For components the village must hold exactly once. A wrong count marks the test as failed but
  // lets it run on: with several the first is returned, with none null.
  template <class T>
  T* One() {
    std::vector<T*> all = All<T>();
    EXPECT_EQ(all.size(), 1u) << "components of one type";
    return all.empty() ? nullptr : all.front();
  }

  // Declared before village, so it is destroyed after it: the scene goes first, while the data set
  // it was built from is still there.
  std::shared_ptr<DataSet> data;
  Platform::Scene village{"Village"};
};

TEST_F(VillageTest, HasTheLoadingSceneAndTheFourVillagesByBuildNumber) {
  ASSERT_EQ(data->sceneCount(), 5);
  EXPECT_EQ(data->sceneName(0), "Loading");
  EXPECT_EQ(data->sceneName(1), "Village");
  EXPECT_EQ(data->sceneName(2), "Ashmoor");
  EXPECT_EQ(data->sceneName(3), "Frostpeak");
  EXPECT_EQ(data->sceneName(4), "Duskhollow");
}

// Each village is told apart at a glance: a sky (and haze) of its own, not one shared by all.
TEST_F(VillageTest, EveryVillageHasASkyOfItsOwn) {
  std::vector<std::pair<Platform::Color, Platform::Color>> skies;
  // Build number 0, the loading scene, is left out. The entry at index 0 of skies therefore
  // belongs to build number 1, which is why the message adds 1 to other.
  for (int build = 1; build < data->sceneCount(); ++build) {
    Platform::Scene scene{"Village " + std::to_string(build)};
    data->BuildScene(build, scene);
    const Platform::Atmosphere* sky = nullptr;
    for (const auto& go : scene.objects()) {
      if (!sky) sky = go->GetComponent<Platform::Atmosphere>();
    }
    ASSERT_NE(sky, nullptr) << data->sceneName(build) << " has an atmosphere";
    for (size_t other = 0; other < skies.size(); ++other) {
      // Two villages clash only when both colours are equal; sharing just the top or just the
      // horizon is allowed. Each is compared with those before it, so four villages make 0 + 1 + 2
      // + 3 = 6 comparisons.
      EXPECT_FALSE(skies[other].first == sky->skyTop && skies[other].second == sky->skyHorizon)
          << data->sceneName(build) << " has the sky of " << data->sceneName(static_cast<int>(other) + 1);
    }
    skies.emplace_back(sky->skyTop, sky->skyHorizon);
  }
}

TEST_F(VillageTest, EveryArenaHasDragonPathsOfDifferentShapesAndCapacitiesWithMoneyPoints) {
  DragonSpawner* spawner = One<DragonSpawner>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_GE(spawner->pathesData.size(), 4u);
  size_t before = 0;
  for (size_t arena = 0; arena < spawner->pathesData.size(); ++arena) {
    SCOPED_TRACE("arena level " + std::to_string(arena));
    const PathesData* set = spawner->pathesData[arena].Get();
    ASSERT_NE(set, nullptr);
    ASSERT_GE(set->TrackPathes().size(), 3u);
    // Path counts may stay level or grow from one arena to the next, but not shrink: 3, 3, 5
    // passes and 3, 5, 4 fails at the third.
    EXPECT_GE(set->TrackPathes().size(), before);
    before = set->TrackPathes().size();
    // Sets drop repeats, so a set as large as the path list means no two paths share the value.
    // Lengths are cut to whole numbers first: 40.2 and 40.9 count as equal and would fail.
    std::set<int32_t> capacities;
    std::set<size_t> anchorCounts;
    std::set<int> lengths;
    for (const auto& track : set->TrackPathes()) {
      ASSERT_TRUE(track);
      capacities.insert(track->maxTracksCount);
      const Platform::PathSpline* path = track->Path();
      ASSERT_NE(path, nullptr);
      anchorCounts.insert(path->anchors().size());
      lengths.insert(static_cast<int>(path->length()));
      int money = 0;
      for (const auto& point : track->pathPoints) {
        ASSERT_TRUE(point);
        EXPECT_EQ(point->pathSpline.Get(), path) << "a point of the path sits on it";
        if (dynamic_cast<const AddMoneyPoint*>(point.Get())) ++money;
      }
      EXPECT_GE(money, 1) << track->name();
    }
    EXPECT_EQ(capacities.size(), set->TrackPathes().size()) << "every path of an arena has its own capacity";
    EXPECT_GE(anchorCounts.size(), 2u) << "the paths differ in shape";
    EXPECT_EQ(lengths.size(), set->TrackPathes().size());
  }
}

TEST_F(VillageTest, EveryArenaHasFarmerPathsWithHidePointsASpeedZoneAndAFarmerAlarm) {
  FarmerSpawner* farmers = One<FarmerSpawner>();
  ASSERT_NE(farmers, nullptr);
  ASSERT_EQ(farmers->pathesData.size(), One<DragonSpawner>()->pathesData.size());
  EXPECT_GE(farmers->citizensCount, 1);
  std::vector<Truck::FarmerStateChanger*> alarms = All<Truck::FarmerStateChanger>();
  ASSERT_EQ(alarms.size(), farmers->pathesData.size());
  for (size_t arena = 0; arena < farmers->pathesData.size(); ++arena) {
    SCOPED_TRACE("arena level " + std::to_string(arena));
    const PathesData* set = farmers->pathesData[arena].Get();
    ASSERT_NE(set, nullptr);
    int hides = 0, zones = 0;
    for (const auto& walk : set->TrackPathes()) {
      for (const auto& point : walk->pathPoints) {
        hides += dynamic_cast<const HidePoint*>(point.Get()) ? 1 : 0;
        zones += dynamic_cast<const PathSpeedByTime*>(point.Get()) ? 1 : 0;
      }
    }
    EXPECT_GE(hides, 1);
    EXPECT_GE(zones, 1);
    // The alarm must point at the very path set the farmer spawner uses, not at one with equal
    // contents. The size assertion before the loop keeps this index in range.
    EXPECT_EQ(alarms[arena]->pathesData.Get(), set);
  }
  EXPECT_EQ(One<GlobalSpeedChanger>()->farmerStateChangers.size(), alarms.size());
}

TEST_F(VillageTest, EveryArenaHasACameraViewAMoverSpotAndEightFireSpots) {
  size_t arenas = One<DragonSpawner>()->pathesData.size();
  EXPECT_EQ(One<CameraManager>()->cameraPoints.size(), arenas);
  EXPECT_TRUE(One<CameraManager>()->handledCamera);
  EXPECT_EQ(One<CameraMover>()->cameraPoints.size(), arenas);
  const auto& fires = One<Animation::FireDistributor>()->locationFires;
  ASSERT_EQ(fires.size(), arenas);
  for (const auto& location : fires) {
    EXPECT_GE(location.fireStages.size(), 8u);
    for (const auto& spot : location.fireStages) EXPECT_TRUE(spot);
  }
}

TEST_F(VillageTest, TheHudHasItsCounterButtonsBoostPromptAndMergeAnnouncement) {
  UIManager* hud = One<UIManager>();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->moneyCounter);
  EXPECT_TRUE(hud->addTrackButton);
  EXPECT_TRUE(hud->incomeButton);
  EXPECT_TRUE(hud->arenaButton);
  EXPECT_TRUE(hud->mergeButton);
  EXPECT_TRUE(hud->mergeTextEffect);
  EXPECT_TRUE(hud->mergeTextEffectAnimator);
  EXPECT_TRUE(hud->tier05Truck);
  EXPECT_EQ(hud->pathesData.size(), One<DragonSpawner>()->pathesData.size());
  EXPECT_TRUE(One<GlobalSpeedChanger>()->speedChangeButton);
  EXPECT_NE(One<TapButton>(), nullptr);
  // The spawner's add-dragon listener comes first: it starts before the HUD.
  GameObject* spawner = One<DragonSpawner>()->gameObject();
  GameObject* controller = hud->gameObject();
  // Gives the position in the scene's object list. An object that is not in the list gets the
  // list's size, which is past every real position.
  auto indexOf = [&](GameObject* go) {
    for (size_t i = 0; i < village.objects().size(); ++i) {
      if (village.objects()[i].get() == go) return i;
    }
    return village.objects().size();
  };
  EXPECT_LT(indexOf(spawner), indexOf(controller));
}

TEST_F(VillageTest, UnitsAreTemplatesOfFiveDragonTiersAndFarmers) {
  for (int tier = 1; tier <= 5; ++tier) {
    std::string fault;
    GameObject* root = data->TemplateRoot("units/dragon_" + std::to_string(tier) + ".json", fault);
    ASSERT_NE(root, nullptr) << fault;
    auto* dragon = root->GetComponent<Truck::Dragon>();
    ASSERT_NE(dragon, nullptr);
    // The number in the file name is the tier: units/dragon_3.json must hold a dragon of Level 3.
    EXPECT_EQ(dragon->Level, tier);
    EXPECT_TRUE(dragon->dragonAnimator);
    EXPECT_TRUE(dragon->spawnEffect);
  }
  std::string fault;
  const TracksData* dragons = data->UnitCatalogue("units/dragons.json", fault);
  ASSERT_NE(dragons, nullptr) << fault;
  EXPECT_EQ(dragons->TrackTiersCount(), 5);
  const TracksData* farmers = data->UnitCatalogue("units/farmers.json", fault);
  ASSERT_NE(farmers, nullptr) << fault;
  Truck::Truck* farmer = nullptr;
  EXPECT_TRUE(farmers->TryGetTrackByLevel(0, farmer));
}

}  // namespace
}  // namespace Pelmora::Content

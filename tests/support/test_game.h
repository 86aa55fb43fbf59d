#pragma once
// A whole small game wired in C++, for tests and benchmarks: one balance table, two arenas of
// two dragon paths each with a money point on every path, one farmer path with a hide point,
// a farmer state changer per arena, camera views, a village fire of five spots per arena, the
// four purchase buttons, the boost button, the announcer pool and its template, and analytics
// reporting to an in-memory recorder.
//
// The content loader builds the same game from data files; this is its reference in code. The
// store is not touched: seed PrefsStore before Load to play a returning player.
//
//   auto game = Pelmora::Testing::BuildTestGame();   // built and loaded
//   game->Step(1);                                   // every Start runs
//   game->PayOnce(game->arenas[0].paths[0]);         // a dragon passes a money point

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics/custom_analytics.h"
#include "camera/camera_manager.h"
#include "camera/camera_mover.h"
#include "camera/camera_point.h"
#include "economy/game_balance_data.h"
#include "economy/game_balance_manager.h"
#include "effects/fire_distributor.h"
#include "hud/global_speed_changer.h"
#include "hud/money_counter.h"
#include "hud/payment_announcements.h"
#include "hud/pool_manager.h"
#include "hud/purchase_buttons.h"
#include "hud/ui_manager.h"
#include "hud/ui_money_anouncer.h"
#include "platform/analytics/analytics_recorder.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "support/world_builder.h"
#include "world/add_money_point.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/farmer.h"
#include "world/farmer_spawner.h"
#include "world/farmer_state_changer.h"
#include "world/hide_point.h"
#include "world/pathes_data.h"
#include "world/track_path.h"
#include "world/tracks_data.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::Testing {

// The balance table of the test game: three dragon prices (10, 20, 40), three income levels
// (upgrades 15, 30; maxed at level 2), two arenas (upgrade 100; maxed at level 1), merges
// 5 then 10 for every tier, incomes start 1/3/9/27/81 plus 0.5/1/2/4/8 per income level, and a
// distinct money and merge colour per tier.
GameBalanceData TestBalanceTable();

class TestGame;

struct TestGameOptions {
  GameBalanceData balance = TestBalanceTable();         // the table; TestBalanceTable()
  double startMoneyAmount = 0;                          // UIManager.startMoneyAmount; 0
  bool enableSave = true;                               // UIManager.enableSave; true
  int32_t pathsPerArena = 2;                            // dragon paths per arena, each with a money point; 2
  int32_t pathCapacity = 5;                             // maxTracksCount of every dragon path; 5
  float pathRadius = 10;                                // world units of each circular dragon path; 10
  int32_t fireSpots = 5;                                // fire spots per village; 5
  int32_t cameraPoints = 2;                             // camera views (at least one per arena); 2
  bool setCameraToFirstPointOnAwake = false;            // CameraManager's; false
  int32_t announcerDelay = 1300;                        // UIMoneyAnouncer.delay, ms; 1300
  int32_t citizensCount = 2;                            // FarmerSpawner.citizensCount; 2
  float boostSpeed = 2;                                 // GlobalSpeedChanger.increasedSpeed; 2
  int32_t boostCoolDown = 1000;                         // GlobalSpeedChanger.coolDownInMilliseconds; 1000
  bool withAnalytics = true;                            // add the analytics component; true
  std::string attributionDevKey = "test-dev-key-0123";  // CustomAnalytics'; a stand-in secret
  std::string attributionAppId = "com.pelmora.test";    // CustomAnalytics'
  // Called at the end of the build with the scene and the game, to add more to the scene; none.
  std::function<void(Platform::Scene&, TestGame&)> extend;
};

// The templates (dragons of every tier, a farmer, their effect) come from the world builder.
class TestGame : public WorldBuilder {
 public:
  // Path distance of the money point on every dragon path, world units; 15.
  static constexpr float kMoneyPointDistance = 15;
  // Path distance of each arena's farmer state changer on its first path, world units; 40.
  static constexpr float kFarmerTriggerDistance = 40;

  // One arena's part of the scene.
  struct Arena {
    PathesData* set = nullptr;
    std::vector<TrackPath*> paths;
    std::vector<AddMoneyPoint*> moneyPoints;             // one per path, same index
    Truck::FarmerStateChanger* farmerTrigger = nullptr;  // on the first path
    CameraPoint* cameraPoint = nullptr;
    Platform::GameObject* decor = nullptr;        // shown by the arena's camera view
    std::vector<ParticlesController*> fireSpots;  // this village's fire, in authored order
  };

  // Builds the templates and the balance table; the scene comes with Load.
  explicit TestGame(TestGameOptions options = {});
  ~TestGame();
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  // Installs a fresh analytics recorder, registers the game scene under `buildIndex` and loads
  // it: Awake and OnEnable run now, Start at the next frame.
  void Load(int buildIndex = 1);
  // Runs `frames` headless frames of 1/60 s.
  static void Step(int frames = 1);

  // The money on the counter.
  double money() const;
  // Dragons on the paths of arena `arena` (the current one when -1), path by path.
  std::vector<Dragon*> Dragons(int arena = -1) const;
  // Puts `dragon` `ahead` world units before the money point of `path` (must be on it).
  static void PlaceBeforeMoneyPoint(Dragon* dragon, float ahead = 0.6f);
  // A new dragon of `level` added to `path` (no spawner, no saved count).
  Dragon* AddDragon(TrackPath* path, int32_t level = 1);
  // Runs frames until the money changes (at most `limit`); the frames run, -1 when it did not.
  int StepUntilPaid(int limit = 600);
  // Announcers under the container that are active (out of the pool).
  int ActiveAnnouncers() const;

  TestGameOptions options;
  // The announcer's template, beside the world builder's in `templates`.
  Animation::UIMoneyAnouncer* announcerTemplate = nullptr;
  std::shared_ptr<Platform::AnalyticsRecorder> recorder;

  // The running scene's components; valid from Load until the scene goes.
  GameBalanceManager* balance = nullptr;
  std::array<Arena, 2> arenas;
  PathesData* farmerSet = nullptr;
  TrackPath* farmerPath = nullptr;
  HidePoint* hidePoint = nullptr;
  AddTrackButton* addTrackButton = nullptr;
  IncomeButton* incomeButton = nullptr;
  ArenaButton* arenaButton = nullptr;
  MergeButton* mergeButton = nullptr;
  Platform::Button* boostButton = nullptr;
  Platform::Camera* camera = nullptr;
  CameraManager* cameraManager = nullptr;
  std::vector<CameraPoint*> cameraPoints;
  CameraMover* cameraMover = nullptr;
  std::vector<Platform::Transform*> moverPoints;  // one per arena
  Managers::PoolManager* poolManager = nullptr;
  Ads::CustomAnalytics* analytics = nullptr;  // null without analytics
  Animation::FireDistributor* fire = nullptr;
  GlobalSpeedChanger* speedChanger = nullptr;
  DragonSpawner* spawner = nullptr;
  TracksMergeController* mergeController = nullptr;
  FarmerSpawner* farmerSpawner = nullptr;
  MoneyCounter* moneyCounter = nullptr;
  Platform::Text* moneyText = nullptr;
  UIManager* ui = nullptr;
  PaymentAnnouncements* announcements = nullptr;  // on the HUD, after the controller
  Platform::Transform* anouncerContainer = nullptr;
  Platform::Transform* dragonParent = nullptr;
  // The merge announcement.
  Platform::Animator* mergeAnimator = nullptr;
  Platform::WorldText* mergeText = nullptr;
  Platform::WorldText* levelText = nullptr;
  Platform::SpriteRenderer* glow = nullptr;
  std::array<Platform::GameObject*, 4> tierPictures{};  // tiers 2..5

 private:
  void Build(Platform::Scene& s);
  void MakeAnnouncerTemplate();
};

// A TestGame made with `options` and loaded under build number 1.
std::unique_ptr<TestGame> BuildTestGame(TestGameOptions options = {});

}  // namespace Pelmora::Testing

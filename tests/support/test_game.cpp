/*
 * Puts a complete game together in code for tests: units from templates, arenas of circular paths,
 * cameras, spawners, buttons and HUD, wired by setting their fields directly. BuildTestGame
 * constructs a TestGame, whose constructor prepares the templates, then calls Load, which
 * registers Build as the scene's builder and loads that scene. Build stores what it creates in
 * members, and the remaining methods use those members to step frames, place dragons and read
 * results. The scene's components point back into the TestGame for templates and balance data, so
 * it has to outlive the scene.
 */
#include "support/test_game.h"

#include "platform/analytics/analytics.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instantiate.h"
#include "platform/engine/scene_manager.h"
#include "platform/fx/animator.h"
#include "platform/physics/collider.h"
#include "support/paths.h"

namespace Pelmora::Testing {

using namespace Platform;

// A small table with results that are easy to work out by hand. Start incomes triple from tier to
// tier (1, 3, 9, 27, 81), and the cost lists are short, so a test reaches their ends after a few
// purchases.
GameBalanceData TestBalanceTable() {
  GameBalanceData t;
  t.addTruckGradeCost = {10, 20, 40};
  t.incomeGradeCost = {15, 30, 60};
  t.arenaGradeCost = {100, 1000};
  // The chain assigns from right to left, giving all four lists the same two costs.
  t.tier01MergeCost = t.tier02MergeCost = t.tier03MergeCost = t.tier04MergeCost = {5, 10};
  t.tier01StartIncome = 1, t.tier02StartIncome = 3, t.tier03StartIncome = 9, t.tier04StartIncome = 27,
  t.tier05StartIncome = 81;
  t.tier01AddIncomeOnGrade = 0.5f, t.tier02AddIncomeOnGrade = 1, t.tier03AddIncomeOnGrade = 2,
  t.tier04AddIncomeOnGrade = 4, t.tier05AddIncomeOnGrade = 8;
  // No two of the nine colours below are alike, so a colour seen in a test tells both the tier and
  // whether it is a money or a merge colour.
  t.tier01moneyColor = {0.1f, 0.9f, 0.1f, 1};
  t.tier02moneyColor = {0.2f, 0.8f, 0.2f, 1};
  t.tier03moneyColor = {0.3f, 0.7f, 0.9f, 1};
  t.tier04moneyColor = {0.4f, 0.6f, 0.8f, 1};
  t.tier05moneyColor = {0.5f, 0.5f, 0.7f, 1};
  t.tier02mergeColor = {0.9f, 0.2f, 0.2f, 1};
  t.tier03mergeColor = {0.8f, 0.3f, 0.3f, 1};
  t.tier04mergeColor = {0.7f, 0.4f, 0.4f, 1};
  t.tier05mergeColor = {0.6f, 0.5f, 0.1f, 1};
  return t;
}

namespace {

// Returns the new component, not the object; callers that need more on the same object go through
// gameObject().
template <class C>
C* Child(Scene& s, GameObject* parent, const std::string& name) {
  return s.CreateGameObject(name, parent->transform())->AddComponent<C>();
}

// The parts every purchase button has: the clickable button, icons, texts, the arrows.
template <class B>
B* AddButtonBase(Scene& s, const std::string& name) {
  // The clickable Button and the game's component B share this root object, and the icons and
  // texts are its children. B must have all the fields set below.
  GameObject* root = s.CreateGameObject(name);
  auto* button = root->AddComponent<Button>();
  auto* b = root->AddComponent<B>();
  b->button = button;
  b->mainIcon = Child<Image>(s, root, "MainIcon");
  b->moneyIcon = Child<Image>(s, root, "MoneyIcon");
  b->upgradeArrow = Child<Image>(s, root, "Arrow");
  // Child adds only the Image, so both arrows get their RectTransform here. The `template` keyword
  // is needed because the expression's type depends on B; without it the compiler would read `<`
  // as less-than.
  b->upgradeArrow->gameObject()->template AddComponent<RectTransform>();
  b->animationUpgradeArrow = Child<Image>(s, root, "FlyUp");
  b->animationUpgradeArrow->gameObject()->template AddComponent<RectTransform>();
  b->nameText = Child<Text>(s, root, "Name");
  b->costText = Child<Text>(s, root, "Cost");
  b->animationTime = 0.5f;
  b->animationSpeed = 4;
  return b;
}

// For buttons with a level and an end state: adds the level text and a "Maxed" object that starts
// hidden. The add-dragon and merge buttons start from AddButtonBase instead and get their own
// texts in Build.
template <class B>
B* AddLevelButton(Scene& s, const std::string& name) {
  B* b = AddButtonBase<B>(s, name);
  b->levelText = Child<Text>(s, b->gameObject(), "Level");
  GameObject* maxed = s.CreateGameObject("Maxed", b->transform());
  maxed->SetActive(false);
  b->maxedText = maxed;
  return b;
}

}  // namespace

// The options are stored first because the announcer template reads its delay from them.
// BuildTemplates must run before the lines that follow it, which adjust the units in the dragon
// and farmer lists.
TestGame::TestGame(TestGameOptions o) : options(std::move(o)) {
  BuildTemplates();
  for (const auto& d : dragons.tracks) static_cast<Dragon*>(d.Get())->changeLocationSpeed = 12;
  // Needs at least one farmer template; only the first one's speed is changed.
  static_cast<Farmer*>(farmers.tracks[0].Get())->speed = 1.5f;
  MakeAnnouncerTemplate();
}

TestGame::~TestGame() = default;

// The announcer is made in the `templates` scene, outside the game scene, and Build hands it to
// the HUD as a prefab. The text and the coin hang under a middle "Container" object, so both
// follow what is done to that container while the root stays as it is.
void TestGame::MakeAnnouncerTemplate() {
  GameObject* root = templates.CreateGameObject("MoneyAnouncer");
  GameObject* container = templates.CreateGameObject("Container", root->transform());
  auto* text = templates.CreateGameObject("Amount", container->transform())->AddComponent<Text>();
  auto* icon = templates.CreateGameObject("Coin", container->transform())->AddComponent<Image>();
  auto* a = root->AddComponent<Animation::UIMoneyAnouncer>();
  a->moneyText = text;
  a->textContainer = container->transform();
  a->moneyIcon = icon;
  a->delay = options.announcerDelay;
  a->maxScale = {1.2f, 1.2f, 1.2f};
  a->disapearScale = {0.2f, 0.2f, 0.2f};
  announcerTemplate = a;
}

// Later blocks use what earlier ones stored: nearly everything takes `balance`, the fire takes the
// arena button, and the cameras, spawners and HUD take the arenas. When moving a block, check
// these inputs as well as the start order described below.
void TestGame::Build(Scene& s) {
  // Scene order is start order. Where the design leaves the order open, this is the order the
  // game is authored in (the village data file follows it):
  //  - the buttons come first, so each button's own fly-up listener runs before the others;
  //  - the fire distributor (and the game manager, in the shell's scene) start before the
  //    dragon spawner: on the first play they find no "IS_FIRST_PLAY" yet, so the village does
  //    not burn until the first payment and the game manager reports village 0;
  //  - the spawner listens to no button: the HUD's add-dragon purchase makes the dragon;
  //  - the arena button carries, in this order, its fly-up, the boost lock, the fire stop (both
  //    added when enabled), the camera manager's view advance and the HUD's purchase (both added
  //    at start): every one of them runs on the same click.
  balance = s.CreateGameObject("Balance")->AddComponent<GameBalanceManager>();
  // The manager gets the address of the table inside this TestGame, not one of its own.
  // GameTest::TearDown therefore resets the engine before it drops the game.
  balance->balanceData = &options.balance;

  addTrackButton = AddButtonBase<AddTrackButton>(s, "AddDragonButton");
  addTrackButton->levelText = Child<Text>(s, addTrackButton->gameObject(), "Level");
  addTrackButton->cannotbeActiveBecauseOfArenaText = Child<Text>(s, addTrackButton->gameObject(), "Blocked");
  addTrackButton->cannotbeInactiveBecauseOfArenaArrowIcon =
      Child<Image>(s, addTrackButton->gameObject(), "BlockedArrow");
  incomeButton = AddLevelButton<IncomeButton>(s, "IncomeButton");
  arenaButton = AddLevelButton<ArenaButton>(s, "ArenaButton");
  mergeButton = AddButtonBase<MergeButton>(s, "MergeButton");
  mergeButton->tierText = Child<Text>(s, mergeButton->gameObject(), "Tier");
  mergeButton->cannotbeActiveBecauseOfNoPairText = Child<Text>(s, mergeButton->gameObject(), "NoPair");
  // One object serves two users: its Button becomes the speed changer's boost button further down,
  // its Canvas goes to the merge button.
  GameObject* boost = s.CreateGameObject("BoostButton");
  boostButton = boost->AddComponent<Button>();
  mergeButton->tapButtonCanvas = boost->AddComponent<Canvas>();

  fire = s.CreateGameObject("FireDistributor")->AddComponent<Animation::FireDistributor>();
  fire->gameBalanceManager = balance;
  fire->arenaButton = arenaButton->button;

  // Paths, money points, farmer triggers, village decor and fire spots of each arena.
  const float r = options.pathRadius;
  for (size_t a = 0; a < arenas.size(); ++a) {
    Arena& arena = arenas[a];
    // Arenas lie 80 units apart along z; the camera views and rig points below use the same step
    // and must change with it.
    const float z = 80.0f * static_cast<float>(a);
    for (int i = 0; i < options.pathsPerArena; ++i) {
      const std::string name = "Arena" + std::to_string(a) + "Path" + std::to_string(i);
      GameObject* go = s.CreateGameObject(name);
      auto* track = go->AddComponent<TrackPath>();
      // Centres are 3r apart, so neighbouring circles keep a gap of r: with r = 10 they stand at x
      // = 0, 30, 60.
      track->path = AddCirclePath(go, r, {(3 * r) * static_cast<float>(i), 0, z});
      track->maxTracksCount = options.pathCapacity;
      track->startMaxTracksCount = options.pathCapacity;
      // The point is looked up on the finished path, so the path has to be made first. The trigger
      // box then sits right on the line the dragons follow, where PlaceBeforeMoneyPoint expects
      // it.
      auto* point = AddVolume<AddMoneyPoint>(s, name + "Money", track->path->GetPointAtDistance(kMoneyPointDistance),
                                             {1.5f, 2, 1.5f});
      point->pathSpline = track->path;
      point->balanceManager = balance;
      point->distributor = fire;
      track->pathPoints.emplace_back(point);
      arena.paths.push_back(track);
      arena.moneyPoints.push_back(point);
    }
    // One set per arena, shared by the spawner, the merge controller and the HUD, so all three
    // work on the same paths.
    arena.set = s.CreateGameObject("Arena" + std::to_string(a) + "Pathes")->AddComponent<PathesData>();
    for (TrackPath* p : arena.paths) arena.set->trackPathes.emplace_back(p);
    // Only the arena's first path carries a farmer trigger, so pathsPerArena must be at least 1.
    // Its pathesData is filled in later, once the farmers' path exists.
    arena.farmerTrigger = AddVolume<Truck::FarmerStateChanger>(
        s, "Arena" + std::to_string(a) + "FarmerTrigger",
        arena.paths[0]->path->GetPointAtDistance(kFarmerTriggerDistance), {1.5f, 2, 1.5f});
    arena.decor = s.CreateGameObject("Village" + std::to_string(a));
    Animation::FireDistributorData location;
    GameObject* village = s.CreateGameObject("Village" + std::to_string(a) + "Fire");
    for (int32_t k = 0; k < options.fireSpots; ++k) {
      GameObject* spot = s.CreateGameObject("Fire", village->transform());
      // Spots stand 2 apart along x, half a radius outside the circle: with r = 10, arena 1 has
      // them at z = 95.
      spot->transform()->setPosition({static_cast<float>(k) * 2, 0, z + r * 1.5f});
      auto* flames = spot->AddComponent<ParticleEmitter>();
      auto* c = spot->AddComponent<ParticlesController>();
      c->particleSystems = {flames};
      location.fireStages.emplace_back(c);
      arena.fireSpots.push_back(c);
    }
    // Added once per arena, even with no fire spots, so the index in locationFires matches the
    // arena's. `location` is moved from and must not be read after this.
    fire->locationFires.push_back(std::move(location));
  }

  // The farmers' path, its hide point, and the farmer set both arenas' triggers wake.
  {
    GameObject* go = s.CreateGameObject("FarmerPath");
    farmerPath = go->AddComponent<TrackPath>();
    farmerPath->path = AddCirclePath(go, 6, {0, 0, -30});
    farmerPath->maxTracksCount = 4;
    farmerPath->startMaxTracksCount = 4;
    // With a radius of 6 a full round is about 37.7 long, so distance 10 lies just past the first
    // quarter.
    hidePoint = AddVolume<HidePoint>(s, "HidePoint", farmerPath->path->GetPointAtDistance(10), {1, 2, 1});
    hidePoint->pathSpline = farmerPath->path;
    farmerPath->pathPoints.emplace_back(hidePoint);
    farmerSet = s.CreateGameObject("FarmerPathes")->AddComponent<PathesData>();
    farmerSet->trackPathes.emplace_back(farmerPath);
    // The triggers were made before this set existed, so they get it only now.
    for (Arena& arena : arenas) arena.farmerTrigger->pathesData = farmerSet;
  }

  // The camera, its views (one per arena, then the extra ones) and the follower rig.
  GameObject* camObject = s.CreateGameObject("Main Camera");
  camObject->transform()->setPosition({0, 20, -40});
  camera = camObject->AddComponent<Camera>();
  for (int32_t i = 0; i < options.cameraPoints; ++i) {
    GameObject* go = s.CreateGameObject("CameraPoint" + std::to_string(i));
    go->transform()->setPosition({15, 25, -25 + 80.0f * static_cast<float>(i)});
    go->transform()->setRotation(Quaternion::Euler(35, 0, 0));
    auto* point = go->AddComponent<CameraPoint>();
    point->fieldOfView = 50 + 5.0f * static_cast<float>(i);
    point->maxTracksCount = 2 + i;
    // The first views belong to the arenas of the same index: such a view shows that arena's decor
    // and lists its paths for the change of capacity. Views beyond the arenas get neither. View 1,
    // for example, has field of view 55 and a maximum of 3.
    if (static_cast<size_t>(i) < arenas.size()) {
      Arena& arena = arenas[static_cast<size_t>(i)];
      arena.cameraPoint = point;
      point->objectsToShow.emplace_back(arena.decor);
      for (TrackPath* p : arena.paths) point->pathToChangeMaxTracksCount.emplace_back(p);
    }
    cameraPoints.push_back(point);
  }
  cameraManager = s.CreateGameObject("CameraManager")->AddComponent<CameraManager>();
  cameraManager->handledCamera = camera;
  cameraManager->setCameraToFirstPointOnAwake = options.setCameraToFirstPointOnAwake;
  for (CameraPoint* p : cameraPoints) cameraManager->cameraPoints.emplace_back(p);
  cameraManager->arenaButton = arenaButton->button;
  GameObject* rig = s.CreateGameObject("CameraRig");
  cameraMover = rig->AddComponent<CameraMover>();
  // The rig has one point per arena, whatever the number of camera views.
  for (size_t a = 0; a < arenas.size(); ++a) {
    GameObject* spot = s.CreateGameObject("RigPoint" + std::to_string(a));
    spot->transform()->setPosition({15, 30, -30 + 80.0f * static_cast<float>(a)});
    moverPoints.push_back(spot->transform());
    cameraMover->cameraPoints.emplace_back(spot->transform());
  }
  cameraMover->gameBalanceManager = balance;
  cameraMover->setPointAtStart = true;
  cameraMover->speed = 20;

  poolManager = s.CreateGameObject("PoolManager")->AddComponent<Managers::PoolManager>();
  anouncerContainer = s.CreateGameObject("Anouncers")->transform();

  if (options.withAnalytics) {
    analytics = s.CreateGameObject("Analytics")->AddComponent<Ads::CustomAnalytics>();
    analytics->attributionDevKey = options.attributionDevKey;
    analytics->attributionAppId = options.attributionAppId;
  }

  speedChanger = s.CreateGameObject("SpeedChanger")->AddComponent<GlobalSpeedChanger>();
  // This takes the ArenaButton component itself, while the fire distributor and the camera manager
  // take the Button inside it.
  speedChanger->arenaButton = arenaButton;
  for (Arena& arena : arenas) speedChanger->farmerStateChangers.emplace_back(arena.farmerTrigger);
  speedChanger->speedChangeButton = boostButton;
  speedChanger->defaultSpeed = 1;
  speedChanger->increasedSpeed = options.boostSpeed;
  speedChanger->coolDownInMilliseconds = options.boostCoolDown;

  dragonParent = s.CreateGameObject("Dragons")->transform();
  spawner = s.CreateGameObject("DragonSpawner")->AddComponent<DragonSpawner>();
  // Spawner and merge controller share this one list of templates, which is also where AddDragon
  // looks up a level.
  spawner->tracksData = &dragons;
  for (Arena& arena : arenas) spawner->pathesData.emplace_back(arena.set);
  spawner->trackParent = dragonParent;
  spawner->gameBalanceManager = balance;

  mergeController = s.CreateGameObject("MergeController")->AddComponent<TracksMergeController>();
  mergeController->trackSpawner = spawner;
  for (Arena& arena : arenas) mergeController->pathesData.emplace_back(arena.set);
  mergeController->tracksData = &dragons;
  mergeController->gameBalanceManager = balance;

  farmerSpawner = s.CreateGameObject("FarmerSpawner")->AddComponent<FarmerSpawner>();
  farmerSpawner->pathesData.emplace_back(farmerSet);
  farmerSpawner->gameBalanceManager = balance;
  farmerSpawner->tracksData = &farmers;
  farmerSpawner->parent = s.CreateGameObject("Farmers")->transform();
  farmerSpawner->citizensCount = options.citizensCount;

  // The HUD: the money counter, the merge announcement and the controller.
  GameObject* hud = s.CreateGameObject("HUD");
  moneyCounter = hud->AddComponent<MoneyCounter>();
  moneyText = Child<Text>(s, hud, "MoneyText");
  moneyCounter->moneyText = moneyText;
  GameObject* announcement = s.CreateGameObject("MergeAnnouncement", hud->transform());
  mergeAnimator = announcement->AddComponent<Animator>();
  mergeText = Child<WorldText>(s, announcement, "MergeText");
  levelText = Child<WorldText>(s, announcement, "LevelText");
  glow = Child<SpriteRenderer>(s, announcement, "Glow");
  for (size_t i = 0; i < tierPictures.size(); ++i) {
    // Slot i holds the picture of tier i + 2: slot 0 is "Tier02Picture", slot 3 is
    // "Tier05Picture". Tier 1 has none, and the HUD's fields further down rely on this shift.
    tierPictures[i] = s.CreateGameObject("Tier0" + std::to_string(i + 2) + "Picture", announcement->transform());
    tierPictures[i]->SetActive(false);
  }
  ui = hud->AddComponent<UIManager>();
  ui->gameBalanceManager = balance;
  for (Arena& arena : arenas) ui->pathesData.emplace_back(arena.set);
  ui->startMoneyAmount = options.startMoneyAmount;
  ui->enableSave = options.enableSave;
  ui->mergeController = mergeController;
  ui->cameraMover = cameraMover;
  ui->addTrackButton = addTrackButton;
  ui->arenaButton = arenaButton;
  ui->incomeButton = incomeButton;
  ui->mergeButton = mergeButton;
  ui->mergeTextEffectAnimator = mergeAnimator;
  ui->mergeTextEffect = mergeText;
  ui->glowImage = glow;
  ui->tier02Truck = tierPictures[0];
  ui->tier03Truck = tierPictures[1];
  ui->tier04Truck = tierPictures[2];
  ui->tier05Truck = tierPictures[3];
  ui->leveltext = levelText;
  ui->moneyCounter = moneyCounter;
  announcements = hud->AddComponent<PaymentAnnouncements>();
  announcements->counterTextPrefab = announcerTemplate;
  announcements->anouncerContainer = anouncerContainer;
  // The hook runs last, so it finds every member above set and can rewire it; objects it creates
  // come after the game's own in scene order.
  if (options.extend) options.extend(s, *this);
}

// The recorder is put in place before the scene loads, so that reports made while loading reach it
// too. Build appends to the camera and mover lists and to the arenas' own lists, so these are
// emptied first; otherwise a second Load would leave pointers to the earlier scene's objects in
// front of the new ones.
void TestGame::Load(int buildIndex) {
  recorder = std::make_shared<AnalyticsRecorder>();
  // One recorder fills both service roles, so a test finds everything in a single place.
  AnalyticsServices::Use(recorder, recorder);
  cameraPoints.clear();
  moverPoints.clear();
  arenas = {};
  // The builder captures `this`, so the TestGame must keep its address while the scene is
  // registered; BuildTestGame holds it by unique_ptr, which ensures that.
  SceneManager::RegisterScene(buildIndex, "TestGame", [this](Scene& s) { Build(s); });
  SceneManager::LoadScene(buildIndex);
}

void TestGame::Step(int frames) { Application::RunFrames(frames); }

// Gives 0 as long as no money counter has been built.
double TestGame::money() const { return moneyCounter ? moneyCounter->Money() : 0; }

// A negative `arena` means the one the balance manager is at, or 0 when there is no manager yet.
// An index past the last arena gives an empty list. Dragons come path by path, in each path's own
// order.
std::vector<TestGame::Dragon*> TestGame::Dragons(int arena) const {
  std::vector<Dragon*> out;
  int index = arena >= 0 ? arena : (balance ? balance->ArenaLevel() : 0);
  if (index < 0 || static_cast<size_t>(index) >= arenas.size()) return out;
  for (TrackPath* p : arenas[static_cast<size_t>(index)].paths) {
    for (const auto& unit : p->Trucks()) {
      // The cast gives null for an empty reference or a unit of another kind, and both are
      // skipped.
      if (auto* d = dynamic_cast<Dragon*>(unit.Get())) out.push_back(d);
    }
  }
  return out;
}

// Changes only the distance along the path and sets no position. With `ahead` = 2 the dragon has 2
// units left to the money point's centre; the trigger box reaches out towards it, so contact can
// come sooner.
void TestGame::PlaceBeforeMoneyPoint(Dragon* dragon, float ahead) {
  dragon->distanceTravelled = kMoneyPointDistance - ahead;
}

// Puts a dragon straight on a path without a purchase or the spawner. A level that has no template
// gives null before anything is created. The scene must be loaded, since the copy is placed under
// its "Dragons" object.
TestGame::Dragon* TestGame::AddDragon(TrackPath* path, int32_t level) {
  Truck::Truck* templ = nullptr;
  if (!dragons.TryGetTrackByLevel(level, templ)) return nullptr;
  auto* d = static_cast<Dragon*>(Instantiate(templ, dragonParent));
  path->AddTrack(d, 0, true);
  return d;
}

// Runs one frame at a time and compares the balance with the one at the call. If it first differs
// after the second frame, the result is 2; if it never does within `limit` frames, -1. Any change
// counts, a purchase as well as an income.
int TestGame::StepUntilPaid(int limit) {
  const double before = money();
  for (int n = 1; n <= limit; ++n) {
    Step(1);
    if (money() != before) return n;
  }
  return -1;
}

int TestGame::ActiveAnnouncers() const {
  int n = 0;
  if (!anouncerContainer) return 0;
  for (const Transform* child : anouncerContainer->children()) {
    // An announcer that is due to be destroyed can still be among the children, so it is left out
    // along with the inactive ones.
    n += child->gameObject()->activeSelf() && !child->gameObject()->destroyPending() ? 1 : 0;
  }
  return n;
}

// Uses build index 1 because EngineTest has registered its empty scene as 0. No frame is run here;
// GameTest::StartGame does that when asked.
std::unique_ptr<TestGame> BuildTestGame(TestGameOptions options) {
  auto game = std::make_unique<TestGame>(std::move(options));
  game->Load(1);
  return game;
}

}  // namespace Pelmora::Testing

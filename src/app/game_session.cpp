#include "app/game_session.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <limits>
#include <map>
#include <tuple>

#include "camera/camera_manager.h"
#include "economy/game_balance_manager.h"
#include "economy/progress.h"
#include "effects/fire_distributor.h"
#include "effects/global_speed_controller.h"
#include "game/purchases.h"
#include "hud/global_speed_changer.h"
#include "hud/money_counter.h"
#include "hud/offline_earnings.h"
#include "hud/purchase_buttons.h"
#include "hud/tap_button.h"
#include "hud/ui_manager.h"
#include "hud/ui_money_anouncer.h"
#include "platform/analytics/analytics_recorder.h"
#include "platform/analytics/event_log.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/transform.h"
#include "platform/fx/animator.h"
#include "platform/random/random.h"
#include "platform/text/culture.h"
#include "platform/time/time.h"
#include "platform/time/wall_clock.h"
#include "platform/ui/ui.h"
#include "platform/ui/world_text.h"
#include "shell/first_time_hints.h"
#include "shell/game_manager.h"
#include "shell/level_manager.h"
#include "shell/screens.h"
#include "shell/settings_menu_ui.h"
#include "shell/statistics_recorder.h"
#include "shell/village_goal.h"
#include "world/add_money_point.h"
#include "world/dragon.h"
#include "world/dragon_spawner.h"
#include "world/dragon_walk.h"
#include "world/farmer.h"
#include "world/farmer_spawner.h"
#include "world/farmer_state_changer.h"
#include "world/farmer_walk.h"
#include "world/path_course.h"
#include "world/path_speed_by_time.h"
#include "world/pathes_data.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::App {

using namespace Pelmora::Platform;
using nlohmann::json;

namespace {

bool g_sessionAlive = false;

// Calls `visit` with every object of the running scenes, the surviving scene last.
template <class F>
void ForEachObject(F&& visit) {
  if (Scene* active = SceneManager::GetActiveScene()) {
    for (const auto& go : active->objects()) visit(*go);
  }
  for (const auto& go : SceneManager::GetPersistentScene().objects()) visit(*go);
}

template <class T>
std::vector<T*> FindAll() {
  std::vector<T*> found;
  ForEachObject([&](GameObject& go) {
    if (go.destroyPending()) return;
    // (GetComponents without its list: the game's scenes hold thousands of objects.)
    for (const auto& c : go.components()) {
      if (T* t = Detail::ComponentAs<T>(c.get())) found.push_back(t);
    }
  });
  return found;
}

// The dragons of the running scenes, as FindAll<Truck::Dragon> finds them but from the list of
// the dragons there are (the scenes hold thousands of objects, a village a few dozen dragons).
std::vector<Truck::Dragon*> RunningDragons() {
  std::vector<Truck::Dragon*> found;
  const Scene* active = SceneManager::GetActiveScene();
  const Scene* persistent = &SceneManager::GetPersistentScene();
  for (Truck::Dragon* dragon : Truck::Dragon::Existing()) {
    const GameObject* go = dragon->gameObject();
    if (!go || go->destroyPending() || (go->scene() != active && go->scene() != persistent)) continue;
    found.push_back(dragon);
  }
  return found;
}

bool Shown(const Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

std::string ShownText(const Text* t) { return Shown(t) ? t->text : std::string(); }

}  // namespace

const char* ToString(ButtonShows state) {
  switch (state) {
    case ButtonShows::Active: return "active";
    case ButtonShows::Inactive: return "inactive";
    case ButtonShows::Blocked: return "blocked";
    case ButtonShows::Maxed: return "maxed";
    case ButtonShows::NoPair: return "no-pair";
    case ButtonShows::Missing: return "missing";
  }
  return "missing";
}

template <class T>
T* GameSession::Find(Ref<T>& cache) {
  if (T* t = cache.Get(); t && !t->gameObject()->destroyPending()) return t;
  cache = nullptr;
  ForEachObject([&](GameObject& go) {
    if (!cache && !go.destroyPending()) {
      if (T* c = go.GetComponent<T>()) cache = c;
    }
  });
  return cache.Get();
}

namespace {
// 2026-01-01 00:00 UTC, in seconds since 1970.
constexpr double kMemoryClockStart = 1767225600;
}  // namespace

GameSession::GameSession(const SceneSetup& setup, SessionOptions options) {
  assert(!g_sessionAlive && "one game session at a time");
  g_sessionAlive = true;
  Engine::Reset();
  // Asked before the store moves into the prefs: a game with a save runs on the system clock.
  const bool inMemory = !options.store;
  PrefsStore::Use(options.store ? std::move(options.store) : std::make_unique<MemoryPrefs>());
  Culture::SetCurrent({});
  if (options.eventLog.empty()) {
    auto recorder = std::make_shared<AnalyticsRecorder>();
    AnalyticsServices::Use(recorder, recorder);
  } else {
    UseEventLog(options.eventLog.string());
  }
  Random::InitState(options.seed);
  Managers::GameSettings::UseRunOverrides(options.settings);
  // A game in memory repeats: without a clock of its own it runs on one that starts at a fixed
  // date (the statistics' first session and the time away then never depend on today).
  if (!options.wallClock && inMemory) {
    options.wallClock = [] { return kMemoryClockStart + Time::unscaledTime(); };
  }
  WallClock::Use(std::move(options.wallClock));
  _sceneLoaded = SceneManager::sceneLoaded().Add([this](Scene&) { _loadedAt = Time::frameCount(); });
  setup();
}

GameSession::~GameSession() {
  _courses.reset();
  Engine::Reset();
  PrefsStore::Use(nullptr);
  g_sessionAlive = false;
}

void GameSession::Step(int64_t frames) {
  for (int64_t i = 0; i < frames && !Application::isQuitting(); ++i) {
    Application::RunFrame();
    PrefsStore::backend().RetryPending();
  }
}

void GameSession::StepRealTime(float seconds) {
  if (Application::isQuitting()) return;
  Application::RunFrame(seconds);
  PrefsStore::backend().RetryPending();
}

void GameSession::Quit() {
  if (Application::isQuitting()) return;
  Application::Quit();
}

bool GameSession::quit() const { return Application::isQuitting(); }

int64_t GameSession::frame() const { return Time::frameCount(); }
double GameSession::time() const { return Time::time(); }
float GameSession::SpeedFactor() const { return GlobalSpeedController::SpeedModifier(); }

Button* GameSession::ButtonOf(HudButton which) {
  BaseCoreButton* b = nullptr;
  switch (which) {
    case HudButton::AddDragon: b = Find(_addTrack); break;
    case HudButton::Income: b = Find(_income); break;
    case HudButton::Arena: b = Find(_arena); break;
    case HudButton::Merge: b = Find(_mergeButton); break;
    case HudButton::Play: {
      UI::MainMenuUI* menu = Find(_menu);
      return menu ? menu->playButton.Get() : nullptr;
    }
    case HudButton::Collect: {
      OfflineEarnings* away = Find(_away);
      return away ? away->collectButton.Get() : nullptr;
    }
    case HudButton::NextVillage: {
      UI::VictoryScreen* victory = Find(_victory);
      return victory ? victory->nextLevelButton.Get() : nullptr;
    }
    case HudButton::Settings: {
      // The gear button on screen (the main menu's or the game's): the one that takes clicks,
      // else one shown (a screen that fades out keeps its objects active).
      Managers::SettingsMenuUI* menu = SettingsMenu();
      if (!menu) return nullptr;
      Button* any = nullptr;
      for (const auto& gear : menu->openButtons) {
        if (Button* g = gear.Get()) {
          if (g->TakesClicks()) return g;
          if (!any || (!Shown(any) && Shown(g))) any = g;
        }
      }
      return any;
    }
  }
  return b ? b->button.Get() : nullptr;
}

bool GameSession::Click(HudButton which) {
  _planFrame = -1;
  Button* b = ButtonOf(which);
  return b && !quit() && b->TakesClicks() && b->Click();
}

bool GameSession::Ready(HudButton which) {
  Button* b = ButtonOf(which);
  return b && b->onClick.Count() > 0;
}

bool GameSession::Starting() const { return SceneManager::isLoading() || Time::frameCount() <= _loadedAt; }

bool GameSession::TapBoost() {
  GlobalSpeedChanger* boost = Find(_boost);
  Button* button = boost ? boost->speedChangeButton.Get() : nullptr;
  return button && !quit() && button->TakesClicks() && button->Click();
}

void GameSession::SetMoney(double amount) {
  if (!Find(_money)) return;
  // A script's amount is neither earned nor spent.
  if (Managers::StatisticsRecorder* stats = Statistics()) {
    stats->Uncounted([&] { Progress::wallet().SetMoney(amount); });
  } else {
    Progress::wallet().SetMoney(amount);
  }
  if (Find(_ui)) Progress::SaveMoney();
}

void GameSession::MoveClock(double seconds) { WallClock::Advance(seconds); }

std::optional<double> GameSession::Price(HudButton which) {
  if (which == HudButton::Play || which == HudButton::Collect) return std::nullopt;
  ButtonView v = View(which);
  if (v.refusal != Refusal::None && v.refusal != Refusal::TooExpensive) return std::nullopt;
  return v.price;
}

namespace {
bool IsMoneyPoint(const PathPoint& p) { return dynamic_cast<const AddMoneyPoint*>(&p) != nullptr; }

// The units on the paths of `set` (a dragon made or taken changes it).
size_t UnitsOn(const PathesData* set) {
  size_t n = 0;
  if (set) {
    for (const auto& track : set->TrackPathes()) n += track ? track->Trucks().size() : 0;
  }
  return n;
}
}  // namespace

namespace {
// `each(track, dragon)` for every dragon of `set` flying to its path (or landed, its step onto the
// path to come).
template <class Each>
void ForFlyingDragons(const PathesData& set, Each&& each) {
  for (const auto& track : set.TrackPathes()) {
    if (!track) continue;
    for (const auto& unit : track->Trucks()) {
      const auto* dragon = dynamic_cast<const Truck::Dragon*>(unit.Get());
      if (dragon && (dragon->isChangingPathSpline() || dragon->landing())) each(*track, *dragon);
    }
  }
}
}  // namespace

bool GameSession::Settled(bool alarmWaits) {
  const bool settled = SettledNow(alarmWaits);
  if (!settled) _planFrame = -1;  // what changes now is no longer in the plan
  return settled;
}

bool GameSession::SettledNow(bool alarmWaits) {
  if (GameState() != "Game") return false;
  // (A merge under way is no such moment: a jump stops after the tasks that take and make its
  // dragons.) Locked, the boost takes no tap and the speed is the default one until an alarm
  // fires; armed (tapped once), the speed is the default one until the tap that starts it,
  // where a jump stops.
  const std::string boost = BoostState();
  if (boost == "locked" && !alarmWaits) return false;
  // A dragon flying to a path is on its list already; a jump walks its flight up to a pass that
  // enters what the walk does not take.
  UIManager* ui = Find(_ui);
  GameBalanceManager* b = Find(_balance);
  PathesData* set = ui && b ? PathesOfArena(ui->pathesData, b->ArenaLevel()) : nullptr;
  if (!set) return false;
  // The arena's farmer alarm waits for the first dragon (it sets the farmers running afresh).
  if (GlobalSpeedChanger* speed = Find(_boost)) {
    const auto arena = static_cast<size_t>(std::max(b->ArenaLevel(), 0));
    if (arena < speed->farmerStateChangers.size()) {
      const Truck::FarmerStateChanger* alarm = speed->farmerStateChangers[arena].Get();
      if (alarm && !alarm->gameObject()->destroyPending() && !alarmWaits) return false;
    }
  }
  bool walked = true, cached = false;
  ForFlyingDragons(*set, [&](const TrackPath& track, const Truck::Dragon& dragon) {
    Away::TierIncomes incomes{};
    if (!cached) cached = Caches(incomes);
    int64_t toPath = 0;
    walked = walked && cached && Away::DragonWalk::FlightWalkable(track, dragon, *_dragonVolumes, toPath) >= 2;
  });
  return walked;
}

namespace {
// A jump keeps the dragons this far (world units) from a farmer alarm's volume: the frames that
// come nearer are played, and the trigger pass finds the one that enters.
constexpr float kAlarmMargin = 0.5f;
}  // namespace

struct GameSession::AlarmStretches {
  // No dragon is larger than this (world units, its radius with the margin).
  static constexpr float kFar = 5;
  // By path and alarm volume: whether the path comes near enough for a unit of kFar to meet it
  // (the path's point nearest to the volume's centre against the volume's half diagonal, with a
  // unit to spare); and the stretches where a unit of a radius does.
  std::map<std::pair<const TrackPath*, const Collider*>, bool> near;
  std::map<std::tuple<const TrackPath*, const Collider*, float>, std::vector<Away::PathCourse::Stretch>> in;
  bool Near(const TrackPath& track, const Collider& alarm) {
    auto [it, added] = near.try_emplace({&track, &alarm}, false);
    if (added) {
      const Bounds bounds = alarm.worldBounds();
      const Vector3 center = (bounds.min + bounds.max) * 0.5f;
      const float reach = (bounds.max - bounds.min).magnitude() * 0.5f + kFar + 1;
      it->second = track.Path() && (track.Path()->GetClosestPointOnPath(center) - center).magnitude() <= reach;
    }
    return it->second;
  }
  const std::vector<Away::PathCourse::Stretch>& Of(const TrackPath& track, const Collider& alarm, float radius) {
    auto [it, added] = in.try_emplace({&track, &alarm, radius});
    if (added) it->second = Away::StretchesOf(track, alarm, radius);
    return it->second;
  }
};

int64_t GameSession::FramesToAlarm(float factor) {
  UIManager* ui = Find(_ui);
  GameBalanceManager* b = Find(_balance);
  GlobalSpeedChanger* speed = Find(_boost);
  const PathesData* set = ui && b ? PathesOfArena(ui->pathesData, b->ArenaLevel()) : nullptr;
  if (!set || !speed) return -1;
  // The volumes of the alarms still waiting.
  std::vector<const Collider*> alarms;
  for (const auto& ref : speed->farmerStateChangers) {
    const Truck::FarmerStateChanger* alarm = ref.Get();
    if (!alarm || alarm->gameObject()->destroyPending() || !alarm->gameObject()->activeInHierarchy() ||
        !alarm->enabled())
      continue;
    const Collider* volume = alarm->gameObject()->GetComponent<BoxCollider>();
    if (!volume || !volume->isTrigger || !volume->enabled())
      volume = alarm->gameObject()->GetComponent<SphereCollider>();
    if (volume && volume->isTrigger && volume->enabled()) alarms.push_back(volume);
  }
  if (alarms.empty()) return -1;
  if (!_alarmStretches || _alarmStretchesLoadedAt != _loadedAt) _alarmStretches = std::make_unique<AlarmStretches>();
  _alarmStretchesLoadedAt = _loadedAt;
  int64_t frames = -1;
  std::vector<const Collider*> near;
  for (const auto& trackRef : set->TrackPathes()) {
    const TrackPath* track = trackRef.Get();
    if (!track) continue;
    const PathSpline* path = track->Path();
    near.clear();
    for (const Collider* alarm : alarms) {
      if (_alarmStretches->Near(*track, *alarm)) near.push_back(alarm);
    }
    // The fastest a dragon goes on this path: a zone sets its speed.
    float fastest = 0;
    if (!near.empty()) {
      for (const auto& point : track->pathPoints) {
        if (const auto* zone = dynamic_cast<const PathSpeedByTime*>(point.Get()))
          fastest = std::max(fastest, zone->Speed());
      }
    }
    for (const auto& unit : track->Trucks()) {
      const auto* dragon = dynamic_cast<const Truck::Dragon*>(unit.Get());
      if (!dragon) continue;
      const auto* body = dragon->gameObject()->GetComponent<SphereCollider>();
      if (!body || !body->enabled()) continue;
      if (dragon->isChangingPathSpline() || dragon->landing()) {
        // Flying to its path: its flight is walked no further than a pass that enters an alarm,
        // and here no further than its step onto the path.
        Away::TierIncomes incomes{};
        int64_t toPath = -1;
        if (Caches(incomes)) Away::DragonWalk::FlightWalkable(*track, *dragon, *_dragonVolumes, toPath);
        if (toPath < 1) return 0;
        frames = frames < 0 ? toPath : std::min(frames, toPath);
        continue;
      }
      // One that does not follow this path as a loop, forwards: no count of it.
      if (!path || !path->isClosed() || dragon->pathSpline.Get() != path ||
          dragon->endOfPathMode != EndOfPathInstruction::Loop || !(path->length() > 0) || dragon->speed < 0)
        return 0;
      const float offset = (body->worldCenter() - dragon->transform()->position()).magnitude();
      const float radius = body->worldRadius() + offset + kAlarmMargin;
      if (radius > AlarmStretches::kFar) return 0;
      if (near.empty()) continue;
      const double lap = path->length();
      // The passes test its pose (where it stands now), then its distance, then each step on.
      double placed = dragon->placedDistance(), distance = dragon->distanceTravelled;
      if (placed >= lap) placed = std::fmod(placed, lap);
      if (distance >= lap) distance = std::fmod(distance, lap);
      if (placed < 0 || distance < 0) return 0;
      const float step = std::max({dragon->speed, fastest, 0.0f}) * factor * Application::kHeadlessFrameSeconds;
      for (const Collider* alarm : near) {
        const std::vector<Away::PathCourse::Stretch>& in = _alarmStretches->Of(*track, *alarm, radius);
        double gap = HUGE_VAL;  // from its distance on to the nearest stretch ahead
        for (const Away::PathCourse::Stretch& s : in) {
          auto holds = [&s](double p) {
            return s.enter <= s.exit ? p >= s.enter && p < s.exit : p >= s.enter || p < s.exit;
          };
          if (holds(placed) || holds(distance)) return 0;
          gap = std::min(gap, s.enter >= distance ? s.enter - distance : s.enter + lap - distance);
        }
        if (in.empty() || !(step > 0)) continue;
        // Frame k's pass (k >= 2) tests distance + (k - 2) steps at most: below the gap for
        // every k up to this one, with a little room for the rounding of the float sums.
        const int64_t k = static_cast<int64_t>(std::floor(gap / (static_cast<double>(step) * 1.01))) + 1;
        frames = frames < 0 ? k : std::min(frames, k);
      }
    }
  }
  return frames;
}

int64_t GameSession::FramesFlightsWalk() {
  UIManager* ui = Find(_ui);
  GameBalanceManager* b = Find(_balance);
  const PathesData* set = ui && b ? PathesOfArena(ui->pathesData, b->ArenaLevel()) : nullptr;
  Away::TierIncomes incomes{};
  if (!set || !Caches(incomes)) return -1;
  int64_t frames = -1;
  ForFlyingDragons(*set, [&](const TrackPath& track, const Truck::Dragon& dragon) {
    int64_t toPath = 0;
    const int64_t walked = Away::DragonWalk::FlightWalkable(track, dragon, *_dragonVolumes, toPath);
    if (walked == std::numeric_limits<int64_t>::max()) return;
    frames = frames < 0 ? std::max<int64_t>(walked, 0) : std::min(frames, std::max<int64_t>(walked, 0));
  });
  return frames;
}

bool GameSession::MergeUnderWay() {
  TracksMergeController* merge = Find(_merge);
  return merge && merge->IsMerging;
}

bool GameSession::FireWaits() {
  Animation::FireDistributor* fire = Find(_fire);
  return fire && !fire->started();
}

int32_t GameSession::BoostCoolDownMilliseconds() {
  GlobalSpeedChanger* boost = Find(_boost);
  return boost ? boost->coolDownInMilliseconds : 0;
}

bool GameSession::Caches(Away::TierIncomes& incomes) {
  UIManager* ui = Find(_ui);
  GameBalanceManager* b = Find(_balance);
  if (!ui || !b || !PathesOfArena(ui->pathesData, b->ArenaLevel())) return false;
  // The paths of a scene loaded since are others (perhaps at the same addresses).
  if (!_courses || _coursesLoadedAt != _loadedAt) {
    _courses = std::make_unique<Away::CourseCache>();
    _farmerVolumes = std::make_unique<Away::FarmerVolumeCache>();
    _dragonVolumes = std::make_unique<Away::DragonVolumeCache>();
    _dragonPlans = std::make_unique<Away::PaymentPlans>();
  }
  _coursesLoadedAt = _loadedAt;
  incomes = Away::IncomesOf(*b);
  return true;
}

bool GameSession::Snapshot(Away::ArenaSnapshot& snap, Away::TierIncomes& incomes) {
  if (!Caches(incomes)) return false;
  snap = Away::SnapshotOf(*PathesOfArena(Find(_ui)->pathesData, Find(_balance)->ArenaLevel()), IsMoneyPoint,
                          _courses.get());
  return true;
}

bool GameSession::Plan(int64_t frames, float factor) {
  UIManager* ui = Find(_ui);
  GameBalanceManager* b = Find(_balance);
  const PathesData* set = ui && b ? PathesOfArena(ui->pathesData, b->ArenaLevel()) : nullptr;
  const size_t units = UnitsOn(set);
  const int64_t since = frame() - _planFrame;
  if (_planFrame >= 0 && since >= 0 && _planLoadedAt == _loadedAt && _planFactor == factor && _planUnits == units) {
    if (since + frames > _planHorizon) {
      // Nothing changed since: the plans only reach further.
      _planHorizon = since + std::max<int64_t>(frames, 600);
      _dragonPlans->WalkOn(_planFrame + _planHorizon, Application::kHeadlessFrameSeconds);
    }
    return true;
  }
  Away::TierIncomes incomes{};
  if (!set || !Caches(incomes)) return false;  // (made anew with a new scene)
  _planWalk = std::make_unique<Away::DragonWalk>(*set, *_dragonVolumes, incomes);
  _planWalkFrame = frame();
  _planUnits = units;
  const int64_t horizon = std::max<int64_t>(frames, 600);
  _planWalk->Plan(*_dragonPlans, frame(), horizon, factor, Application::kHeadlessFrameSeconds);
  _planFrame = frame();
  _planFactor = factor;
  _planHorizon = horizon;
  _planLoadedAt = _loadedAt;
  return true;
}

double GameSession::PlannedBy(int64_t frames) const { return _dragonPlans->PaidBy(_planFrame + frames); }

int64_t GameSession::FramesToEarn(double amount, float factor, int64_t limit) {
  if (amount <= 0) return 0;
  // A plan long enough to hold the payment that reaches the amount: the plan kept when it holds
  // it, else one a little longer than the income model's count of frames to it.
  auto find = [&]() -> int64_t {
    const int64_t since = frame() - _planFrame;
    const double target = PlannedBy(since) + amount;
    const int64_t reached = _dragonPlans->Reaching(target, _planFrame + _planHorizon);
    return reached >= 0 ? reached - _planFrame - since : -1;
  };
  if (!Plan(0, factor)) return -1;
  if (const int64_t k = find(); k >= 0) return limit < 0 || k <= limit ? k : -1;
  if (limit >= 0) {
    // Within the limit or not at all: the plan reaches that far and no further.
    if (!Plan(limit, factor)) return -1;
    const int64_t k = find();
    return k <= limit ? k : -1;
  }
  Away::ArenaSnapshot snap;
  Away::TierIncomes incomes{};
  if (!Snapshot(snap, incomes)) return -1;
  const int64_t guess =
      Away::FramesUntilEarned(snap.courses, snap.units, incomes, amount, factor, Application::kHeadlessFrameSeconds);
  if (guess < 0) return -1;
  int64_t frames = guess + guess / 16 + 600;
  for (int tries = 0; tries < 8; ++tries, frames *= 2) {
    if (!Plan(frames, factor)) return -1;
    if (const int64_t k = find(); k >= 0) return k;
  }
  return -1;
}

double GameSession::EarnedFrom(int64_t start, int64_t frames, float factor) {
  const int64_t since = start - _planFrame;
  if (frames <= 0 || _planFrame < 0 || since < 0 || _planFactor != factor || since + frames > _planHorizon) return 0;
  return PlannedBy(since + frames) - PlannedBy(since);
}

double GameSession::EarnedIn(int64_t frames, float factor) {
  if (frames <= 0 || !Plan(frames, factor)) return 0;
  const int64_t since = frame() - _planFrame;
  return PlannedBy(since + frames) - PlannedBy(since);
}

int64_t GameSession::FastForward(int64_t frames, float factor, const std::function<bool(int64_t)>& between,
                                 const std::function<int64_t(int64_t)>& quietAfter) {
  Away::TierIncomes incomes{};
  if (frames <= 0 || !Caches(incomes)) return 0;
  UIManager* ui = Find(_ui);
  GameBalanceManager* balance = Find(_balance);
  const PathesData* set = PathesOfArena(ui->pathesData, balance->ArenaLevel());
  struct Frame {
    Away::FarmerWalk walk;
    Animation::FireDistributor* fire;
    Away::DragonWalk dragons;
    const PathesData* set;
    Away::DragonVolumeCache* volumes;
    Away::TierIncomes incomes;
    TracksMergeController* merge;
    UIManager* ui;
    int64_t done = 0, applied = 0;  // frames run, and of them the dragons were moved through
    double amount = 0;              // the money paid in them
    float factor = 1;
  };
  std::vector<PathesData*> farmerPaths;
  if (FarmerSpawner* spawner = Find(_farmers)) {
    for (const auto& farmerSet : spawner->pathesData) farmerPaths.push_back(farmerSet.Get());
  }
  // (The dragons as the plan of this frame read them, when it did and nothing changed since.)
  const bool planned = _planWalk && _planFrame >= 0 && _planWalkFrame == _planFrame && _planFrame == this->frame() &&
                       _planLoadedAt == _loadedAt;
  Frame frame{Away::FarmerWalk(farmerPaths, *_farmerVolumes),
              Find(_fire),
              planned ? std::move(*_planWalk) : Away::DragonWalk(*set, *_dragonVolumes, incomes),
              set,
              _dragonVolumes.get(),
              incomes,
              Find(_merge),
              ui};
  frame.factor = factor;
  _planWalk.reset();
  const size_t unitsBefore = UnitsOn(set);
  Managers::GameManager* manager = Managers::GameManager::Instance();
  const Managers::GameState state = manager ? manager->State() : Managers::GameState::None;
  // The rest of the village goes on as the frames move it, cheaply: the farmers walk (their
  // hiding draws the game's random numbers on the frames it would), the fire spreads (its spots
  // are drawn too; most of its frames only move its clock), and the tasks resume, each frame's
  // clock moved on as the frame would move it. A merge's tasks read the dragons (a new one starts
  // behind the last of its path): before a task moment of a merge under way, the dragons are
  // moved to where the frames have them.
  auto fireSpreads = [fire = frame.fire] {
    return fire && fire->gameObject()->activeInHierarchy() && fire->enabled() && fire->isWorking() &&
           !fire->isCompleted() && fire->gameBalanceManager;
  };
  while (frame.done < frames) {
    // Frames in which nothing happens but the farmers' steps, the fire's clock and the clock (no
    // farmer's pass changes the volumes it is in, no task resumes, no fire spot lights, the host
    // does nothing between them) pass many at a time; the jump's last frame is always run.
    int64_t quiet = frames - 1 - frame.done;
    if (between) quiet = quietAfter ? std::min(quiet, quietAfter(frame.done)) : 0;
    if (quiet >= 2) {
      quiet = Application::FramesWithoutTasks(static_cast<long>(quiet));
      const float step = Truck::FrameStep::Now().modifiedDeltaTime;  // the frames' own, as the last one's
      quiet = quiet >= 2 ? frame.walk.QuietFrames(step, quiet, frames - 1 - frame.done) : 0;
      const bool spreads = fireSpreads();
      const float fireStep = Time::deltaTime();
      if (quiet >= 2 && spreads) quiet = frame.fire->QuietFrames(fireStep, quiet);
      if (quiet >= 2) {
        // (Fewer when a fly-up or a fade resumed in them left other waits.)
        quiet = Application::AdvanceClock(static_cast<long>(quiet));
        frame.walk.QuietSteps(quiet);
        if (spreads) frame.fire->SpreadQuietly(fireStep, quiet);
        frame.done += quiet;
        continue;
      }
    }
    const uint64_t resumed = Application::TasksResumed();
    Application::RunPartialFrame([](void* c) { static_cast<Frame*>(c)->walk.Triggers(); },
                                 [](void* c) {
                                   auto* f = static_cast<Frame*>(c);
                                   if (f->fire && f->fire->gameObject()->activeInHierarchy() && f->fire->enabled())
                                     f->fire->Spread();
                                   f->walk.Steps(Truck::FrameStep::Now().modifiedDeltaTime);
                                 },
                                 [](void* c) {
                                   auto* f = static_cast<Frame*>(c);
                                   if (!f->merge || !f->merge->IsMerging || !Application::TimeWaitDue()) return;
                                   // Their money too, paid before the tasks as in the frames (the buttons it lights are
                                   // seen by what the tasks do).
                                   const double paid = f->dragons.Apply(f->done + 1 - f->applied, f->factor,
                                                                        Application::kHeadlessFrameSeconds);
                                   if (f->ui && paid > 0) f->ui->AddMoney(paid);
                                   f->amount += paid;
                                   f->applied = f->done + 1;
                                   // (Made again when the tasks since changed them.)
                                   if (!f->dragons.Holds(*f->set, *f->volumes, f->incomes))
                                     f->dragons = Away::DragonWalk(*f->set, *f->volumes, f->incomes);
                                 },
                                 &frame);
    ++frame.done;
    // Farmers come back, dragons are made or taken and the game's state moves only in tasks.
    if (Application::TasksResumed() != resumed) {
      frame.walk.Sync();
      manager = Managers::GameManager::Instance();
      if (UnitsOn(set) != unitsBefore || (manager ? manager->State() : Managers::GameState::None) != state) break;
    }
    if (GlobalSpeedController::SpeedModifier() != factor) break;
    if (between && frame.done < frames && !between(frame.done)) break;
  }
  frame.walk.Finish();
  // The dragons as the frames move them: the same payments on the same frames.
  const double paid = frame.dragons.Apply(frame.done - frame.applied, factor, Application::kHeadlessFrameSeconds);
  if (ui && paid > 0) ui->AddMoney(paid);
  frame.amount += paid;
  const int64_t done = frame.done;
  return done;
}

bool GameSession::AwayEarnings(double& seconds, double& amount) {
  OfflineEarnings* away = Find(_away);
  if (!away || !(away->pendingSeconds() > 0)) return false;
  seconds = away->pendingSeconds();
  amount = away->pendingAmount();
  return true;
}

double GameSession::Money() { return Find(_money) ? Progress::wallet().Money() : 0; }

std::string GameSession::MoneyText() {
  MoneyCounter* counter = Find(_money);
  return counter ? ShownText(counter->moneyText.Get()) : std::string();
}

std::string GameSession::GameState() {
  Managers::GameManager* manager = Managers::GameManager::Instance();
  return Managers::ToString(manager ? manager->State() : Managers::GameState::None);
}

bool GameSession::Ready() {
  if (Managers::GameManager* manager = Managers::GameManager::Instance()) {
    return manager->State() != Managers::GameState::None && manager->State() != Managers::GameState::LoadingMainMenu;
  }
  return Find(_addTrack) != nullptr;
}

std::string GameSession::BoostState() {
  GlobalSpeedChanger* boost = Find(_boost);
  if (!boost) return "off";
  if (boost->dontChangeSpeed()) return "locked";
  if (boost->isSpeedIncreased()) return "on";
  return boost->clicksCount() > 0 ? "armed" : "off";
}

VillageView GameSession::Village() {
  VillageView v;
  if (const Managers::LevelManager* levels = Managers::LevelManager::Instance()) {
    v.count = std::max<int>(1, static_cast<int>(levels->playableLevel.size()));
  }
  v.index = Managers::VillageGoal::VillageIndex();
  if (Managers::VillageGoal* goal = Find(_village)) {
    v.name = goal->villageName;
    v.won = goal->IsWon();
    v.villagesWon = goal->VillagesWon();
    v.statistics = goal->StatisticsText();
  }
  if (GameBalanceManager* b = Find(_balance)) {
    v.incomeBonus = b->incomeBonus;
    v.table = b->balanceData.Get();
  }
  return v;
}

ProgressSample GameSession::Progress() {
  ProgressSample s;
  s.seconds = time();
  s.money = Money();
  for (auto* dragon : RunningDragons()) {
    if (dragon->Level >= 1 && dragon->Level <= kTierCount) ++s.dragons[static_cast<size_t>(dragon->Level - 1)];
  }
  if (GameBalanceManager* b = Find(_balance)) {
    s.truckSpawnLevel = b->TruckSpawnedLevel();
    s.incomeLevel = b->IncomeLevel();
    s.arenaLevel = b->ArenaLevel();
    s.mergeLevels = {b->Tier01MergeCostLevel(), b->Tier02MergeCostLevel(), b->Tier03MergeCostLevel(),
                     b->Tier04MergeCostLevel()};
  }
  return s;
}

Managers::GameSettings* GameSession::Settings() { return Find(_settings); }
Managers::SettingsMenuUI* GameSession::SettingsMenu() { return Find(_settingsMenu); }
Managers::StatisticsRecorder* GameSession::Statistics() { return Find(_statistics); }
Managers::FirstTimeHints* GameSession::Hints() { return Find(_hints); }

std::string GameSession::HintShown() {
  Managers::FirstTimeHints* hints = Hints();
  if (!hints || hints->current() < 0) return {};
  return Managers::HintText(static_cast<Managers::Hint>(hints->current()));
}

ButtonView GameSession::View(HudButton which) {
  ButtonView v;
  BaseCoreButton* base = nullptr;
  const Text* levelText = nullptr;
  switch (which) {
    case HudButton::AddDragon:
      if (AddTrackButton* b = Find(_addTrack)) base = b, levelText = b->levelText.Get();
      break;
    case HudButton::Income:
      if (IncomeButton* b = Find(_income)) base = b, levelText = b->levelText.Get();
      break;
    case HudButton::Arena:
      if (ArenaButton* b = Find(_arena)) base = b, levelText = b->levelText.Get();
      break;
    case HudButton::Merge:
      if (MergeButton* b = Find(_mergeButton)) base = b, levelText = b->tierText.Get();
      break;
    case HudButton::Play:
    case HudButton::Settings:
    case HudButton::Collect:
    case HudButton::NextVillage: break;
  }
  Button* button = base ? base->button.Get() : ButtonOf(which);
  if (!button) return v;
  // A hidden button shows nothing of its state, and takes no click.
  const bool shown = Shown(button);
  const bool takes = button->TakesClicks();
  v.state = takes ? ButtonShows::Active : ButtonShows::Inactive;
  if (base && shown) {
    switch (base->State()) {
      case PurchaseButtonState::Blocked: v.state = ButtonShows::Blocked; break;
      case PurchaseButtonState::Maxed: v.state = ButtonShows::Maxed; break;
      case PurchaseButtonState::NoPair: v.state = ButtonShows::NoPair; break;
      case PurchaseButtonState::Active:
      case PurchaseButtonState::Inactive: break;
    }
  }
  v.levelText = ShownText(levelText);
  if (base) v.costText = ShownText(base->costText.Get());
  CommandQuery query;
  if (UIManager* ui = Find(_ui)) {
    const PurchaseScene scene = ui->Scene();
    switch (which) {
      case HudButton::AddDragon: query = AddDragonCommand(scene).Query(); break;
      case HudButton::Income: query = IncomeCommand(scene).Query(); break;
      case HudButton::Arena: query = ArenaCommand(scene).Query(); break;
      case HudButton::Merge: query = MergeCommand(scene).Query(); break;
      case HudButton::Play:
      case HudButton::Settings: query = {Refusal::None, 0}; break;
      case HudButton::NextVillage: query = {Refusal::None, 0}; break;
      case HudButton::Collect: {
        OfflineEarnings* away = Find(_away);
        query = {away && away->pendingSeconds() > 0 ? Refusal::None : Refusal::Missing, 0};
        break;
      }
    }
  }
  v.refusal = query.refusal;
  v.price = query.price;
  return v;
}

json GameSession::Dump() {
  json d;
  d["frame"] = frame();
  d["time"] = time();
  d["gameState"] = GameState();
  d["money"] = Money();
  d["moneyText"] = MoneyText();
  ProgressSample p = Progress();
  d["levels"] = {{"truckSpawn", p.truckSpawnLevel}, {"income", p.incomeLevel},        {"arena", p.arenaLevel},
                 {"mergeTier1", p.mergeLevels[0]},  {"mergeTier2", p.mergeLevels[1]}, {"mergeTier3", p.mergeLevels[2]},
                 {"mergeTier4", p.mergeLevels[3]}};

  // Which path set and path a path belongs to, from the spawner's path sets.
  std::vector<PathesData*> sets;
  if (TracksMergeController* m = Find(_merge)) {
    for (const auto& set : m->pathesData) sets.push_back(set.Get());
  }
  auto placeOf = [&](const PathSpline* path, int& arena, int& index) {
    arena = index = -1;
    for (size_t a = 0; a < sets.size(); ++a) {
      if (!sets[a]) continue;
      const auto& paths = sets[a]->TrackPathes();
      for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] && paths[i]->Path() == path) {
          arena = static_cast<int>(a);
          index = static_cast<int>(i);
          return;
        }
      }
    }
  };
  json dragons = json::array();
  for (auto* dragon : FindAll<Truck::Dragon>()) {
    int arena = -1, index = -1;
    placeOf(dragon->pathSpline.Get(), arena, index);
    dragons.push_back({{"id", dragon->ID},
                       {"level", dragon->Level},
                       {"path", dragon->pathSpline ? dragon->pathSpline->name() : ""},
                       {"arena", arena},
                       {"pathIndex", index},
                       {"distance", dragon->DistanceTravelled()}});
  }
  d["dragons"] = dragons;
  int standing = 0, running = 0, hidden = 0;
  for (auto* farmer : FindAll<Truck::Farmer>()) {
    if (!farmer->gameObject()->activeInHierarchy()) {
      ++hidden;
    } else if (farmer->isRunning()) {
      ++running;
    } else {
      ++standing;
    }
  }
  d["farmers"] = {{"standing", standing}, {"running", running}, {"hidden", hidden}};
  json buttons = json::object();
  for (HudButton b : {HudButton::AddDragon, HudButton::Income, HudButton::Arena, HudButton::Merge}) {
    ButtonView v = View(b);
    buttons[HudButtonName(b)] = {{"state", ToString(v.state)}, {"levelText", v.levelText}, {"costText", v.costText}};
  }
  d["buttons"] = buttons;
  if (TracksMergeController* m = Find(_merge)) {
    d["merge"] = {{"calculated", m->IsCalculated()}, {"level", m->CurrentMergeLevel()}, {"merging", m->IsMerging}};
  } else {
    d["merge"] = nullptr;
  }
  VillageView village = Village();
  d["village"] = {{"index", village.index},
                  {"count", village.count},
                  {"name", village.name},
                  {"won", village.won},
                  {"villagesWon", village.villagesWon},
                  {"incomeBonus", village.incomeBonus}};
  d["speedFactor"] = SpeedFactor();
  d["boost"] = BoostState();
  json fire = json::array();
  if (Animation::FireDistributor* f = Find(_fire)) {
    for (const auto& location : f->locationFires) fire.push_back(location.wasIndexes().size());
  }
  d["fire"] = fire;
  CameraManager* camera = Find(_camera);
  d["cameraView"] = camera ? camera->CurrentCameraPointIndex() : -1;
  json events = json::array();
  if (auto* recorder = dynamic_cast<AnalyticsRecorder*>(&AnalyticsServices::app())) {
    for (const auto& e : recorder->appEvents()) {
      json parameters = json::object();
      for (const auto& [name, value] : e.parameters) {
        std::visit([&parameters, &name = name](const auto& v) { parameters[name] = v; }, value);
      }
      events.push_back({{"name", e.name}, {"parameters", parameters}});
    }
  }
  d["analytics"] = events;
  if (Managers::GameSettings* s = Settings()) {
    d["settings"] = {{"sound", s->sound()},
                     {"music", s->music()},
                     {"notation", HCPelmoraCore::NotationName(s->notation())},
                     {"hudScale", s->hudScale()},
                     {"highContrast", s->highContrast()},
                     {"reducedMotion", s->reducedMotion()},
                     {"screen", SettingsMenu() && SettingsMenu()->open()}};
  } else {
    d["settings"] = nullptr;
  }
  if (Managers::StatisticsRecorder* r = Statistics(); r && r->keeping()) {
    const Economy::GameStatistics& st = r->statistics();
    d["statistics"] = {
        {"timePlayed", st.timePlayed},         {"sessions", st.sessions},           {"moneyEarned", st.moneyEarned},
        {"moneySpent", st.moneySpent},         {"payments", st.payments},           {"dragonsBought", st.dragonsBought},
        {"incomeUpgrades", st.incomeUpgrades}, {"arenaUpgrades", st.arenaUpgrades}, {"merges", st.merges},
        {"highestTier", st.highestTier},       {"boostTime", st.boostTime},         {"timeAway", st.timeAway},
        {"earnedAway", st.earnedAway},         {"firstPlayed", st.firstPlayed}};
  } else {
    d["statistics"] = nullptr;
  }
  if (Managers::FirstTimeHints* h = Hints()) {
    json seen = json::array();
    for (int i = 0; i < Managers::kHintCount; ++i) {
      if (h->Seen(static_cast<Managers::Hint>(i))) seen.push_back(Managers::HintName(static_cast<Managers::Hint>(i)));
    }
    d["hints"] = {{"seen", seen},
                  {"shown", h->current() >= 0 ? json(Managers::HintName(static_cast<Managers::Hint>(h->current())))
                                              : json(nullptr)}};
  } else {
    d["hints"] = nullptr;
  }
  // The earnings of the time away: waiting, or the last claim once collected.
  if (OfflineEarnings* away = Find(_away)) {
    bool waiting = away->pendingSeconds() > 0;
    d["offline"] = {{"seconds", waiting ? away->pendingSeconds() : away->claimedSeconds()},
                    {"amount", waiting ? away->pendingAmount() : away->claimedAmount()},
                    {"claimed", !waiting && away->claimed()}};
  } else {
    d["offline"] = {{"seconds", 0}, {"amount", 0}, {"claimed", false}};
  }
  d["announcements"] = Announcements();
  return d;
}

json GameSession::Announcements() {
  // Shown: on screen now, as the renderer would draw it (active and not fully transparent).
  json a = json::object();
  UIManager* ui = Find(_ui);
  Platform::WorldText* title = ui ? ui->mergeTextEffect.Get() : nullptr;
  Platform::Animator* merge = ui ? ui->mergeTextEffectAnimator.Get() : nullptr;
  a["merge"] = {{"shown", title && title->gameObject()->activeInHierarchy() && title->color.a > 0},
                {"state", merge ? merge->currentState() : ""},
                {"playing", merge && merge->isPlaying()},
                {"level", ui && ui->leveltext ? ui->leveltext->text : ""}};
  std::vector<TapButton*> prompts = FindAll<TapButton>();
  Platform::Animator* tap = prompts.empty() ? nullptr : prompts.front()->mainAnimator.Get();
  bool tapShown = false;
  if (tap) {
    for (const Platform::Transform* child : tap->transform()->children()) {
      tapShown = tapShown || child->gameObject()->activeInHierarchy();
    }
  }
  a["tapPrompt"] = {{"shown", tapShown}, {"state", tap ? tap->currentState() : ""}};
  int money = 0;
  for (Animation::UIMoneyAnouncer* m : FindAll<Animation::UIMoneyAnouncer>())
    money += m->gameObject()->activeInHierarchy() ? 1 : 0;
  a["money"] = money;
  return a;
}

}  // namespace Pelmora::App

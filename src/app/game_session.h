#pragma once
// A game session: the engine's whole state for one game, stepped frame by frame, with the HUD
// buttons a player presses and a read-out of what the scene shows. The terminal front end,
// scripts, the bot and the simulation all drive the game through it; none of them knows a
// game rule, they read the scene and click its buttons.
//
// The engine's state is process-wide, so one session lives at a time.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/sim_result.h"
#include "game/command.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/prefs/prefs_store.h"
#include "shell/game_settings.h"

class GameBalanceManager;
class GameBalanceData;
class TracksMergeController;
class AddTrackButton;
class IncomeButton;
class ArenaButton;
class MergeButton;
class BaseCoreButton;
class MoneyCounter;
class UIManager;
class GlobalSpeedChanger;
class CameraManager;
class OfflineEarnings;
class FarmerSpawner;
namespace Pelmora::Animation {
class FireDistributor;
}
namespace Pelmora::UI {
class MainMenuUI;
class VictoryScreen;
}  // namespace Pelmora::UI
namespace Pelmora::Managers {
class VillageGoal;
}
namespace Pelmora::Managers {
class SettingsMenuUI;
class StatisticsRecorder;
class FirstTimeHints;
}  // namespace Pelmora::Managers

namespace Pelmora::Away {
struct CourseCache;
struct ArenaSnapshot;
struct FarmerVolumeCache;
struct DragonVolumeCache;
class DragonWalk;
class PaymentPlans;
}  // namespace Pelmora::Away

namespace Pelmora::Platform {
class Button;
class Component;
}  // namespace Pelmora::Platform

namespace Pelmora::App {

// Registers the game's scenes with the scene manager and loads the first one.
using SceneSetup = std::function<void()>;

// What a purchase button shows, as the HUD set it.
enum class ButtonShows { Active, Inactive, Blocked, Maxed, NoPair, Missing };
// "active", "inactive", "blocked" (no room: upgrade the arena), "maxed", "no-pair", "missing".
const char* ToString(ButtonShows state);

// A purchase as the front ends see it: the button's state and texts, and the purchase's own
// answer (its command's query) with its price as a number.
struct ButtonView {
  ButtonShows state = ButtonShows::Missing;  // lit (Active) exactly when the button takes a click
  std::string levelText;                     // as shown ("level 2"); empty when hidden or absent
  std::string costText;                      // as shown ("1.5K"); empty when hidden or absent, for people only
  Refusal refusal = Refusal::Missing;        // why the purchase would not run now; None when it would
  double price = 0;                          // what it would charge now; 0 without one
};

// The village being played, from its goal.
struct VillageView {
  int index = 0;                           // place in the level table; 0
  int count = 1;                           // villages in the level table; 1
  std::string name;                        // as authored; "" without a village goal
  bool won = false;                        // the current village is won (the victory screen is up)
  int villagesWon = 0;                     // villages won in all
  double incomeBonus = 0;                  // the lasting income bonus in this village (0.25 = +25 %)
  std::string statistics;                  // the victory screen's statistics of this village; "" without a village goal
  const GameBalanceData* table = nullptr;  // its balance table; null when absent
};

struct SessionOptions {
  uint64_t seed = 1;                                // the engine's random generator; 1
  std::unique_ptr<Platform::PrefsBackend> store{};  // the progress; an empty in-memory store (and no date) when null
  std::filesystem::path eventLog{};                 // analytics event log; empty for an in-memory recorder
  std::function<double()> wallClock{};              // seconds since 1970 UTC; empty for the system clock
  Managers::SettingsOverrides settings{};           // settings for this run only; none
};

class GameSession {
 public:
  // Resets the engine, installs the store and the analytics services, seeds the random
  // generator and runs `setup`.
  GameSession(const SceneSetup& setup, SessionOptions options);
  GameSession(const SceneSetup& setup, uint64_t seed) : GameSession(setup, SessionOptions{seed, nullptr, {}, {}, {}}) {}
  // Tears the game down (every scene unloaded, every static reset).
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Runs `frames` headless frames of 1/60 s; stops early once the game quit.
  void Step(int64_t frames = 1);
  // Runs one frame that lasted `seconds` of real time (the real-time front ends).
  void StepRealTime(float seconds);
  // Asks the game to quit and runs the frame in which it does.
  void Quit();
  bool quit() const;

  // A player's click on a button; false when the button is absent, hidden or not interactable.
  bool Click(HudButton button);
  // Whether `button` is there and set up: present, with its listeners added (a scene that is still
  // starting has its buttons before it wires them, and a click then would reach no one).
  bool Ready(HudButton button);
  // Whether the game is still getting its scene up: a load under way, or a scene loaded whose
  // components have not started (they start at the next frame).
  bool Starting() const;
  // One tap on the boost button; false when it did not take it.
  bool TapBoost();
  // The button that Click(button) clicks; null while it is absent. Front ends that place
  // pointers (the page's tests) look it up.
  Platform::Button* ButtonFor(HudButton button) { return ButtonOf(button); }
  // Sets the money counter to `amount` (the HUD refreshes and the money is saved).
  void SetMoney(double amount);
  // Moves the wall clock `seconds` ahead (back when negative); the game notices at its next frame.
  void MoveClock(double seconds);

  int64_t frame() const;      // frames run since the start
  double time() const;        // seconds of game time since the start
  double Money();             // the money counter; 0 while there is none
  std::string MoneyText();    // the money as shown
  ProgressSample Progress();  // money, dragons per tier and levels now (income per minute 0)
  ButtonView View(HudButton button);
  float SpeedFactor() const;  // the global speed factor; 1
  std::string GameState();    // "MainMenu", "Game", ...; "None" before the first change
  // Whether the game is there for the player: its game manager entered a state (or, in a
  // scene without one, the HUD is there).
  bool Ready();
  std::string BoostState();  // "off", "armed" (one tap), "on", "locked" (after an arena upgrade)
  VillageView Village();     // the village being played

  // The settings, their screen, the statistics and the hints; null when the scene has none.
  Managers::GameSettings* Settings();
  Managers::SettingsMenuUI* SettingsMenu();
  Managers::StatisticsRecorder* Statistics();
  Managers::FirstTimeHints* Hints();
  // The hint on screen as shown, or empty.
  std::string HintShown();
  // What a purchase costs now, when it can be bought once the money is there (not maxed, the
  // arena not full, a merge possible and none under way); nothing otherwise or for Play.
  std::optional<double> Price(HudButton button);

  // For a simulation that jumps over frames with the income model (sim --fast):
  // whether the game is between the moments whose timing its frames decide: playing, no merge
  // under way, no dragon flying to a new path but one whose flight a jump walks (a jump then goes
  // no further than FramesFlightsWalk), the boost not locked; with
  // `alarmWaits`, also while a farmer alarm waits for its first dragon and the boost is locked
  // until then (a jump then goes no further than FramesToAlarm);
  bool Settled(bool alarmWaits = false);
  // the frames from the next on that the farmer alarms waiting for a dragon stay waiting, as far
  // as the dragons' places and speeds tell (a dragon near an alarm: 0; the frames that follow are
  // played and their trigger pass finds the one that enters); -1 when no dragon reaches one;
  int64_t FramesToAlarm(float factor);
  // the frames from the next on that a jump may walk the dragons flying to their paths over (up
  // to a pass that enters an alarm, a speed zone or a money point's first payment); -1 when
  // nothing bounds it;
  int64_t FramesFlightsWalk();
  // whether a merge is under way (its tasks take and make dragons inside a jump);
  bool MergeUnderWay();
  // whether the next payment starts the village's fire (it waits for the first payment of the
  // arena: the frames of that payment are played);
  bool FireWaits();
  // the boost's cool-down, milliseconds of real time; 0 without a boost;
  int32_t BoostCoolDownMilliseconds();
  // frames at the speed factor `factor` until the dragons have earned `amount` more (the
  // passes of the last frame counted); -1 never, or (with a `limit`) not within that many;
  int64_t FramesToEarn(double amount, float factor, int64_t limit = -1);
  // the money the dragons earn in the next `frames` frames at `factor`, as stepping them pays it;
  double EarnedIn(int64_t frames, float factor);
  // the money the frames from the frame `start` on paid in their first `frames`, as the plan
  // made for EarnedIn or FramesToEarn since then has it;
  double EarnedFrom(int64_t start, int64_t frames, float factor);
  // and `frames` frames passed at `factor` without running them: the dragons moved and paid as
  // the frames move and pay them, the farmers walked, the fire spread and the tasks resumed
  // frame by frame; `between(k)`, when given, runs after the k-th of them (1 the first) but the
  // last, where the host acts between two frames, and ends the jump there when it returns false
  // (after the last the host acts as after a frame it played). Stops too after the frame in
  // which a task changed what the jump took as given (a merge took or made a dragon, the
  // boost's speed ended, the game left play); returns the frames passed. `quietAfter(k)`: how
  // many frames after the k-th `between` surely does nothing in (frames in which nothing else
  // happens either are then passed many at a time).
  int64_t FastForward(int64_t frames, float factor, const std::function<bool(int64_t)>& between = {},
                      const std::function<int64_t(int64_t)>& quietAfter = {});
  // The earnings of the time away that wait to be collected: false when none wait.
  bool AwayEarnings(double& seconds, double& amount);

  // Everything a dump shows, as one JSON object.
  nlohmann::json Dump();
  // The announcements on screen: the merge announcement (shown, its animator's state, whether
  // it plays, its level text), the tap prompt (shown, state) and the money announcers shown.
  nlohmann::json Announcements();

 private:
  // The first component of type T in the running scenes (inactive objects included), cached.
  template <class T>
  T* Find(Platform::Ref<T>& cache);
  Platform::Button* ButtonOf(HudButton button);
  // The income model's start from the current arena's dragons, and the tiers' incomes; false
  // without a village.
  bool Snapshot(Away::ArenaSnapshot& snap, std::array<double, 5>& incomes);
  // The walks' caches for the scene up (made anew with a new scene) and the tiers' incomes.
  bool Caches(std::array<double, 5>& incomes);

  Platform::Ref<GameBalanceManager> _balance;
  Platform::Ref<TracksMergeController> _merge;
  Platform::Ref<AddTrackButton> _addTrack;
  Platform::Ref<IncomeButton> _income;
  Platform::Ref<ArenaButton> _arena;
  Platform::Ref<MergeButton> _mergeButton;
  Platform::Ref<MoneyCounter> _money;
  Platform::Ref<UIManager> _ui;
  Platform::Ref<GlobalSpeedChanger> _boost;
  Platform::Ref<CameraManager> _camera;
  Platform::Ref<Animation::FireDistributor> _fire;
  Platform::Ref<FarmerSpawner> _farmers;
  Platform::Ref<UI::MainMenuUI> _menu;
  Platform::Ref<Managers::GameSettings> _settings;
  Platform::Ref<Managers::SettingsMenuUI> _settingsMenu;
  Platform::Ref<Managers::StatisticsRecorder> _statistics;
  Platform::Ref<Managers::FirstTimeHints> _hints;
  Platform::Ref<OfflineEarnings> _away;
  Platform::Ref<UI::VictoryScreen> _victory;
  Platform::Ref<Managers::VillageGoal> _village;
  Platform::Subscription _sceneLoaded;  // notes _loadedAt
  int64_t _loadedAt = -1;               // the frame count when a scene was last loaded; -1
  // The income model's courses of the village's paths, which do not move (sim --fast); null until used.
  std::unique_ptr<Away::CourseCache> _courses;
  std::unique_ptr<Away::FarmerVolumeCache> _farmerVolumes;  // the same for the farmers' paths
  std::unique_ptr<Away::DragonVolumeCache> _dragonVolumes;  // and the dragons' paths' volumes
  std::unique_ptr<Away::PaymentPlans> _dragonPlans;         // each dragon's payments planned ahead
  // The payments of the frames from _planFrame on at _planFactor, as the frames make them, up
  // to _planHorizon frames, held by _dragonPlans dragon by dragon. The frames played since, or jumped over, made those
  // payments: the plan holds on from a later frame until something changes (a click, a scene, a moment that is not
  // settled, the units).
  int64_t _planFrame = -1, _planHorizon = 0, _planLoadedAt = -1;
  float _planFactor = 0;
  size_t _planUnits = 0;  // the units on the paths when it was made
  // The dragons as the last plan read them, for a jump from the same frame (null once taken).
  std::unique_ptr<Away::DragonWalk> _planWalk;
  int64_t _planWalkFrame = -1;
  bool SettledNow(bool alarmWaits);
  // The stretches of the dragons' paths near each farmer alarm, kept (FramesToAlarm).
  struct AlarmStretches;
  std::unique_ptr<AlarmStretches> _alarmStretches;
  // That plan made for at least `frames` frames from now at `factor`; false without a village.
  bool Plan(int64_t frames, float factor);
  // The money the plan pays in its first `frames` frames.
  double PlannedBy(int64_t frames) const;
  int64_t _coursesLoadedAt = -1;         // _loadedAt when _courses was made
  int64_t _alarmStretchesLoadedAt = -1;  // _loadedAt when _alarmStretches was made
};

}  // namespace Pelmora::App

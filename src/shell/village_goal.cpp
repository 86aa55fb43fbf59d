/*
 * Follows one village from its start to its win and on to the next. Awake restores the win count,
 * the won flag and the seconds played; dragon spawns and arena purchases then lead to CheckGoal,
 * which records the win, raises OnVillageWon and changes to Victory. NextVillage resets the
 * village's progress in the store, loads the next level and commits. The _won flag guards both
 * steps: a won village cannot be won again, and one not yet won cannot be left through
 * NextVillage.
 */
#include "shell/village_goal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/constants.h"
#include "economy/progress.h"
#include "economy/upgrade_keys.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/time.h"
#include "shell/game_manager.h"
#include "shell/level_manager.h"
#include "world/pathes_data.h"

namespace Pelmora::Managers {

using Platform::PrefsStore;

namespace {

// This count carries over from village to village, while the two keys below describe the current
// village and are set back to 0 by NextVillage.
constexpr const char* kVillagesWon = "VILLAGES_WON";
constexpr const char* kVillageWon = "VILLAGE_WON";
constexpr const char* kVillageSeconds = "VILLAGE_SECONDS";
// The camera manager's key of the view reached; a new village starts at its first view.
constexpr const char* kCameraPoint = "CURRENT_CAMERA_POINT_INDEX";

// Keeps separate records for each village index: 2 and "WINS" give "VILLAGE_2_WINS".
std::string VillageKey(int32_t village, const char* what) { return "VILLAGE_" + std::to_string(village) + "_" + what; }

std::string Duration(double seconds) {
  // Rounded to whole minutes before the split into hours, so the minutes part stays below 60: 3599
  // seconds become 60 minutes and read "1 h 00 min", not "0 h 60 min".
  auto minutes = static_cast<long>(std::lround(seconds / 60));
  char text[32];
  if (minutes >= 60) {
    std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld min", minutes);
  }
  return text;
}

std::string Percent(double fraction) { return std::to_string(std::lround(fraction * 100)) + "%"; }

}  // namespace

// Falls back to 0 when there is no level manager or its level value is not there yet.
int32_t VillageGoal::VillageIndex() {
  const LevelManager* levels = LevelManager::Instance();
  return levels && levels->level ? levels->level->Value() : 0;
}

void VillageGoal::Awake() {
  // A negative number in the store is taken as 0, here and for the seconds below.
  _villagesWon = std::max(0, PrefsStore::GetInt(kVillagesWon, 0));
  _won = PrefsStore::GetInt(kVillageWon, 0) == 1;
  _seconds = std::max(0, PrefsStore::GetInt(kVillageSeconds, 0));
  // Set before any payment: the first frame's trigger pass comes after every start.
  if (gameBalanceManager) gameBalanceManager->incomeBonus = IncomeBonus();
}

void VillageGoal::Start() {
  if (dragonSpawner) _spawned = dragonSpawner->OnSpawnTrack.Add<&VillageGoal::OnSpawned>(this);
  if (arenaButton) _arena = arenaButton->SubscribeOnClick<&VillageGoal::OnArenaBought>(this);
  _state = GameManager::OnAfterStateChanged().Add<&VillageGoal::OnStateChanged>(this);
  ShowBonus();
  // A village won in an earlier run needs its text made here, because CheckGoal returns early once
  // _won is set.
  if (_won && statisticsText) statisticsText->text = StatisticsText();
}

void VillageGoal::Update() {
  const GameManager* manager = GameManager::Instance();
  // Time in the menu and the settings is left out. The unscaled frame time keeps the count in real
  // seconds whatever the time scale.
  if (manager && (manager->State() == GameState::Game || manager->State() == GameState::Victory)) {
    _seconds += Platform::Time::unscaledDeltaTime();
  }
}

// Counts the dragons of exactly goalTier on the path set of the current arena level. A missing
// manager, spawner or path set means the goal is not met.
bool VillageGoal::IsGoalMet() const {
  if (!gameBalanceManager || !dragonSpawner) return false;
  if (goalLastArena && !gameBalanceManager->IsArenaMaxed()) return false;
  const int32_t arena = gameBalanceManager->ArenaLevel();
  // The arena level is used directly as the index, so with 5 path sets only levels 0 to 4 pass.
  if (arena < 0 || static_cast<size_t>(arena) >= dragonSpawner->pathesData.size()) return false;
  const PathesData* set = dragonSpawner->pathesData[static_cast<size_t>(arena)].Get();
  if (!set) return false;
  return static_cast<int32_t>(set->GetTracksByLevelFromAllPathes(goalTier).size()) >= goalDragons;
}

// Returns true only for the call that wins the village. The win is put into the store but not
// committed here; that is left to the caller.
bool VillageGoal::CheckGoal() {
  if (_won || !IsGoalMet()) return false;
  // Set before the event and the state change below, so a listener that leads back here finds the
  // village already won.
  _won = true;
  ++_villagesWon;
  const int32_t village = VillageIndex();
  // The cap keeps the value inside int32_t, whose largest is 2147483647. The fraction is cut off:
  // 754.9 is stored as 754.
  const auto seconds = static_cast<int32_t>(std::min(_seconds, 2e9));
  PrefsStore::SetInt(kVillagesWon, _villagesWon);
  PrefsStore::SetInt(kVillageWon, 1);
  PrefsStore::SetInt(kVillageSeconds, seconds);
  const std::string wins = VillageKey(village, "WINS");
  PrefsStore::SetInt(wins, PrefsStore::GetInt(wins, 0) + 1);
  const std::string best = VillageKey(village, "BEST_SECONDS");
  // The key is tested first because a missing time would read as 0, which no run can beat, and the
  // first win would never be stored.
  if (!PrefsStore::HasKey(best) || seconds < PrefsStore::GetInt(best, 0)) PrefsStore::SetInt(best, seconds);
  // Made before the event and the change to Victory, so the text is ready when the victory screen
  // appears.
  if (statisticsText) statisticsText->text = StatisticsText();
  OnVillageWon.Raise();
  if (GameManager* manager = GameManager::Instance()) manager->ChangeState(GameState::Victory);
  return true;
}

void VillageGoal::OnSpawned() {
  // Kept with the spawner's save that follows this listener.
  PrefsStore::SetInt(kVillageSeconds, static_cast<int32_t>(std::min(_seconds, 2e9)));
  CheckGoal();
}

void VillageGoal::OnArenaBought() {
  // The HUD's listener bought the arena before this one (the village file orders them); the
  // click's listeners commit together.
  if (CheckGoal()) Progress::Commit();
}

void VillageGoal::OnStateChanged(GameState state) {
  // A won village that was left on its victory screen shows it again after the menu.
  if (state == GameState::Game && _won) {
    if (GameManager* manager = GameManager::Instance()) manager->ChangeState(GameState::Victory);
  }
}

void VillageGoal::NextVillage() {
  // Without a win nothing is reset, so a stray call cannot wipe a village still being played.
  if (!_won) return;
  namespace K = Constants;
  for (const char* key : {K::TRUCK_SPAWN_LEVEL, K::INCOME_LEVEL, K::ARENA_LEVEL, K::TIER_01_MERGE_LEVEL,
                          K::TIER_02_MERGE_LEVEL, K::TIER_03_MERGE_LEVEL, K::TIER_04_MERGE_LEVEL}) {
    PrefsStore::SetInt(key, 0);
  }
  // A new village starts as a first play does: one tier-1 dragon and no money.
  for (int32_t tier = 1; tier <= K::TIER_COUNT; ++tier) PrefsStore::SetInt(K::TrucksWithLevelCountKey(tier), tier == 1);
  PrefsStore::SetString(K::CURRENCY, "0");
  // No merge of the village left behind is owed to the next one.
  PrefsStore::SetInt(K::PENDING_MERGE_LEVEL, 0);
  PrefsStore::SetInt(K::PENDING_MERGE_REMOVED, 0);
  PrefsStore::SetInt(kCameraPoint, 0);
  PrefsStore::SetInt(kVillageWon, 0);
  PrefsStore::SetInt(kVillageSeconds, 0);
  // Loaded before the commit, so anything this puts into the store is committed along with the
  // resets above.
  if (LevelManager* levels = LevelManager::Instance()) levels->LoadNextLevel();
  Progress::Commit();
}

std::string VillageGoal::StatisticsText() const {
  std::string name = villageName.empty() ? "Village" : villageName;
  std::string text = name + " is yours!\n";
  text += "Time: " + Duration(_seconds) + "\n";
  if (gameBalanceManager) {
    const GameBalanceManager& b = *gameBalanceManager;
    // Adds up the four merge cost levels: levels of 3, 2, 1 and 0 are shown as 6 merges.
    int32_t merges =
        b.Tier01MergeCostLevel() + b.Tier02MergeCostLevel() + b.Tier03MergeCostLevel() + b.Tier04MergeCostLevel();
    text += "Dragons bought: " + std::to_string(b.TruckSpawnedLevel()) + "\n";
    text += "Merges: " + std::to_string(merges) + "\n";
    // Counted from 1, as the income button shows it.
    text += "Income level: " + std::to_string(b.IncomeLevel() + 1) + "\n";
  }
  // Includes the village just won, since CheckGoal raises the count before making this text.
  text += "Villages won: " + std::to_string(_villagesWon) + "\n";
  text += "Income bonus in the villages to come: +" + Percent(IncomeBonus());
  return text;
}

// Without a bonus the text is emptied and both its object and the panel are hidden. A bonus of
// 0.25 reads "+25%". If no bonus text is set, the panel is not touched either.
void VillageGoal::ShowBonus() {
  if (!bonusText) return;
  const double bonus = IncomeBonus();
  bonusText->text = bonus > 0 ? "Village bonus\n+" + Percent(bonus) : "";
  if (bonusText->gameObject()) bonusText->gameObject()->SetActive(bonus > 0);
  if (bonusPanel) bonusPanel->SetActive(bonus > 0);
}

void VillageGoal::DeclareFields(Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("gameBalanceManager", gameBalanceManager);
  fields("dragonSpawner", dragonSpawner);
  fields("arenaButton", arenaButton);
  fields("villageName", villageName);
  fields("goalTier", goalTier);
  fields("goalDragons", goalDragons);
  fields("goalLastArena", goalLastArena);
  fields("incomeBonusPerVillageWon", incomeBonusPerVillageWon);
  fields("statisticsText", statisticsText);
  fields("bonusText", bonusText);
  fields("bonusPanel", bonusPanel);
}

}  // namespace Pelmora::Managers

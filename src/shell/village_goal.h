#pragma once
// VillageGoal: what wins a village, and what winning leaves behind. A village is won when its
// authored goal is met (the last arena bought, if asked, and at least goalDragons dragons of
// goalTier flying in it). Winning is recorded in the same store transaction as the action that
// met the goal (the spawn of the dragon, or the arena purchase), the game enters Victory and
// the victory screen shows the village's statistics. Every village won adds a lasting income
// bonus to every village after it; the HUD shows it.
//
// Saved keys (integers): "VILLAGES_WON" (villages won in all), "VILLAGE_WON" (1 while the
// current village is won and not yet left), "VILLAGE_SECONDS" (seconds played in the current
// village, kept with each spawn), "VILLAGE_{n}_WINS" and "VILLAGE_{n}_BEST_SECONDS" (per level
// index n of the level table).

#include <cstdint>
#include <string>

#include "economy/game_balance_manager.h"
#include "hud/purchase_buttons.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/ui.h"
#include "shell/game_state.h"
#include "world/dragon_spawner.h"

namespace Pelmora::Managers {

class VillageGoal : public Platform::Component {
 public:
  template <class T>
  using Ref = Platform::Ref<T>;

  // Raised once when the village is won, after the win was written (not yet flushed when a
  // spawn won it: the spawner's save that follows commits both).
  Platform::Event<> OnVillageWon;

  Ref<GameBalanceManager> gameBalanceManager;  // levels and the income bonus; designer-set
  Ref<DragonSpawner> dragonSpawner;            // its spawns are checked; its path sets counted
  Ref<ArenaButton> arenaButton;                // its purchases are checked; may be absent
  std::string villageName;                     // shown on the victory screen; "" shows "Village"
  int32_t goalTier = 5;                        // tier of the dragons the goal counts; 5
  int32_t goalDragons = 1;                     // dragons of goalTier flying at once; 1
  bool goalLastArena = true;                   // the last arena must be bought too; true
  // Income bonus of each village won, as a fraction (0.25 = +25 %); 0.25.
  double incomeBonusPerVillageWon = 0.25;
  Ref<Platform::Text> statisticsText;    // the victory screen's statistics; may be absent
  Ref<Platform::Text> bonusText;         // the HUD's income bonus ("Village bonus\n+25%"); may be absent
  Ref<Platform::GameObject> bonusPanel;  // the bonus text's backing, shown with it; may be absent

  // Whether the goal is met now.
  bool IsGoalMet() const;
  // Whether the current village is won (and not yet left).
  bool IsWon() const { return _won; }
  // Villages won in all, this one included once it is won.
  int32_t VillagesWon() const { return _villagesWon; }
  // Seconds of play in this village (game state Game or Victory, unscaled time).
  double SecondsPlayed() const { return _seconds; }
  // Index of the current village in the level table; 0 without a level manager.
  static int32_t VillageIndex();
  // The income bonus the villages won give: incomeBonusPerVillageWon x VillagesWon.
  double IncomeBonus() const { return incomeBonusPerVillageWon * _villagesWon; }
  // The victory screen's statistics of this village.
  std::string StatisticsText() const;

  // Wins the village when the goal is met and it is not won yet: writes the win (without
  // flushing), fills the statistics and enters Victory. True when it won now.
  bool CheckGoal();
  // The "Next village" action: resets the village progress to a new village's (one tier-1
  // dragon, no money, every level 0), then the level manager's LoadNextLevel, and flushes
  // everything as one transaction. Nothing when the village is not won.
  void NextVillage();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Reads the saved counts and sets the balance manager's income bonus.
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void OnSpawned();
  void OnArenaBought();
  void OnStateChanged(GameState state);
  void ShowBonus();

  bool _won = false;
  int32_t _villagesWon = 0;
  double _seconds = 0;
  Platform::Subscription _spawned, _arena, _state;
};

}  // namespace Pelmora::Managers

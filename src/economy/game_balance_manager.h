#pragma once
// The player's upgrade levels and what they cost and pay. Loads the levels when created (before
// any component of the scene starts) and writes and flushes them on every level-up.

#include <cstdint>

#include "core/constants.h"
#include "economy/game_balance_data.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"

class GameBalanceManager : public Pelmora::Platform::Component {
 public:
  enum class Tiers : int32_t { Tier1 = 0, Tier2 = 1, Tier3 = 2, Tier4 = 3, Tier5 = 4 };
  using Color = Pelmora::Platform::Color;

  // The balance table; designer-set. When absent the manager says so once in the log and prices
  // every purchase out of reach.
  Pelmora::Platform::AssetRef<const GameBalanceData> balanceData;
  // When false the levels are not loaded (every run starts at level 0); still saved. true.
  bool enableSave = true;
  // The lasting income bonus of the villages won: every tier's income is multiplied by
  // 1 + incomeBonus. Not saved here: the village goal sets it from the villages won when the
  // village is created. 0 (no bonus).
  double incomeBonus = 0;

  // Price of the next dragon: the table entry, and past the table the last entry grown by 1.5
  // per level (truncated every step, capped at 2^63 - 1) from the second level past it.
  double GetTruckSpawnGradeCost() const;
  double TruckSpawnGradeCost() const { return GetTruckSpawnGradeCost(); }
  // Price of the next income / arena upgrade (a level past the table reads its last entry).
  double IncomeGradeCost() const;
  double ArenaGradeCost() const;
  bool IsIncomeMaxed() const;
  bool IsArenaMaxed() const;
  // Income per money-point pass of a dragon of `tier`, computed in single precision, then
  // multiplied by 1 + incomeBonus in double; 0 for a value outside the tiers.
  double Income(Tiers tier) const;
  double Tier01Income() const { return Income(Tiers::Tier1); }
  double Tier02Income() const { return Income(Tiers::Tier2); }
  double Tier03Income() const { return Income(Tiers::Tier3); }
  double Tier04Income() const { return Income(Tiers::Tier4); }
  double Tier05Income() const { return Income(Tiers::Tier5); }
  // Whether dragons of `tier` merge: Tier1..Tier4.
  static bool IsMergeTier(Tiers tier);
  // Price of the next merge of `tier`; past its table, the last entry; 0 for a tier that does
  // not merge.
  double MergeCost(Tiers tier) const;
  double Tier01MergeCost() const { return MergeCost(Tiers::Tier1); }
  double Tier02MergeCost() const { return MergeCost(Tiers::Tier2); }
  double Tier03MergeCost() const { return MergeCost(Tiers::Tier3); }
  double Tier04MergeCost() const { return MergeCost(Tiers::Tier4); }
  // Merges of `tier` done; 0 for a tier that does not merge.
  int32_t MergeCostLevel(Tiers tier) const {
    return IsMergeTier(tier) ? _tierMergeLevels[static_cast<int32_t>(tier)] : 0;
  }

  int32_t TruckSpawnedLevel() const { return _truckSpawnedLevel; }
  void setTruckSpawnedLevel(int32_t v) { _truckSpawnedLevel = v; }
  int32_t IncomeLevel() const { return _incomeLevel; }
  void setIncomeLevel(int32_t v) { _incomeLevel = v; }
  int32_t ArenaLevel() const { return _arenaLevel; }
  void setArenaLevel(int32_t v) { _arenaLevel = v; }
  int32_t Tier01MergeCostLevel() const { return _tierMergeLevels[0]; }
  void setTier01MergeCostLevel(int32_t v) { _tierMergeLevels[0] = v; }
  int32_t Tier02MergeCostLevel() const { return _tierMergeLevels[1]; }
  void setTier02MergeCostLevel(int32_t v) { _tierMergeLevels[1] = v; }
  int32_t Tier03MergeCostLevel() const { return _tierMergeLevels[2]; }
  void setTier03MergeCostLevel(int32_t v) { _tierMergeLevels[2] = v; }
  int32_t Tier04MergeCostLevel() const { return _tierMergeLevels[3]; }
  void setTier04MergeCostLevel(int32_t v) { _tierMergeLevels[3] = v; }

  void LevelUpTruckSpawn();
  // + 1 unless maxed; saves either way.
  void LevelUpIncome();
  void LevelUpArena();
  // + 1 to the merge level of Tier1..Tier4; nothing for any other tier; saves either way.
  void LevelUpMergeTier(Tiers tier);

  // Merge announcement colour of the tier a merge of `tier` produces; white otherwise.
  Color GetMergeColorByTier(Tiers tier) const;
  // Floating income colour of `tier`; white for a value outside the tiers.
  Color GetMoneyColorByTier(Tiers tier) const;

  // Levels from the store (all 0 when enableSave is off). A stored level that the table cannot
  // price (negative, or an income or arena level past the last index) is brought into range.
  void LoadData();
  // Writes the seven levels, then commits them (Progress::Commit: with the action under way).
  void SaveData();

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Loads the levels; a missing table is reported here, once.
  void Awake() override;

 private:
  // The balance table, or a stand-in whose every price is out of reach when it is missing.
  const GameBalanceData& Table() const;

  int32_t _truckSpawnedLevel = 0;
  int32_t _incomeLevel = 0;
  int32_t _arenaLevel = 0;
  // Merge levels of Tier1..Tier4: every tier but the last merges.
  int32_t _tierMergeLevels[Pelmora::Constants::TIER_COUNT - 1] = {};
};

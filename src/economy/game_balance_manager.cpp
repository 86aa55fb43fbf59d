#include "economy/game_balance_manager.h"

#include <algorithm>
#include <limits>

#include "core/constants.h"
#include "economy/progress.h"
#include "economy/upgrade_keys.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"

using Pelmora::Platform::PrefsStore;
namespace Constants = Pelmora::Constants;

namespace {

// The table entry at `level`, or its last entry past the end (and its first below 0).
double PriceAt(const GameBalanceData::Prices& prices, int32_t level) {
  if (prices.empty()) return 0;
  auto last = static_cast<int64_t>(prices.size()) - 1;
  return static_cast<double>(prices[static_cast<size_t>(std::clamp<int64_t>(level, 0, last))]);
}

constexpr int kMergingTiers = Constants::TIER_COUNT - 1;
const char* const kMergeKeys[kMergingTiers] = {Constants::TIER_01_MERGE_LEVEL, Constants::TIER_02_MERGE_LEVEL,
                                               Constants::TIER_03_MERGE_LEVEL, Constants::TIER_04_MERGE_LEVEL};

// Stands in for a missing balance table: one price out of reach for every purchase (so every
// level reads as maxed and nothing is affordable), no income, white colours.
const GameBalanceData& OutOfReachTable() {
  static const GameBalanceData table = [] {
    GameBalanceData t;
    const GameBalanceData::Prices unreachable{std::numeric_limits<int64_t>::max()};
    for (auto* prices : {&t.addTruckGradeCost, &t.incomeGradeCost, &t.arenaGradeCost, &t.tier01MergeCost,
                         &t.tier02MergeCost, &t.tier03MergeCost, &t.tier04MergeCost}) {
      *prices = unreachable;
    }
    for (auto* c :
         {&t.tier02mergeColor, &t.tier03mergeColor, &t.tier04mergeColor, &t.tier05mergeColor, &t.tier01moneyColor,
          &t.tier02moneyColor, &t.tier03moneyColor, &t.tier04moneyColor, &t.tier05moneyColor}) {
      *c = GameBalanceData::Color::white();
    }
    return t;
  }();
  return table;
}

}  // namespace

const GameBalanceData& GameBalanceManager::Table() const { return balanceData ? *balanceData : OutOfReachTable(); }

void GameBalanceManager::Awake() {
  // The engine wakes a component once, so this is said once per manager.
  if (!balanceData) {
    Pelmora::Platform::Log::Error(
        "GameBalanceManager on \"" + name() + "\" has no balance table: every purchase is out of reach", this);
  }
  LoadData();
}

double GameBalanceManager::GetTruckSpawnGradeCost() const {
  const auto& table = Table().addTruckGradeCost;
  if (table.empty()) return 0;
  auto n = static_cast<int64_t>(table.size());
  int64_t level = std::max<int64_t>(_truckSpawnedLevel, 0);
  if (level < n) return static_cast<double>(table[static_cast<size_t>(level)]);
  // Past the table the last entry is charged once more, then grows by 1.5 per level.
  int64_t price = table.back();
  constexpr double kCap = 9223372036854775808.0;  // 2^63
  for (int64_t step = 0; step < level - n; ++step) {
    double grown = static_cast<double>(price) * 1.5;
    int64_t next = grown >= kCap ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(grown);
    if (next == price) break;  // 0, 1 and the cap never change again
    price = next;
  }
  return static_cast<double>(price);
}

double GameBalanceManager::IncomeGradeCost() const { return PriceAt(Table().incomeGradeCost, _incomeLevel); }

double GameBalanceManager::ArenaGradeCost() const { return PriceAt(Table().arenaGradeCost, _arenaLevel); }

bool GameBalanceManager::IsIncomeMaxed() const {
  return _incomeLevel >= static_cast<int64_t>(Table().incomeGradeCost.size()) - 1;
}

bool GameBalanceManager::IsArenaMaxed() const {
  return _arenaLevel >= static_cast<int64_t>(Table().arenaGradeCost.size()) - 1;
}

double GameBalanceManager::Income(Tiers tier) const {
  const GameBalanceData& t = Table();
  float start = 0, add = 0;
  switch (tier) {
    case Tiers::Tier1: start = t.tier01StartIncome, add = t.tier01AddIncomeOnGrade; break;
    case Tiers::Tier2: start = t.tier02StartIncome, add = t.tier02AddIncomeOnGrade; break;
    case Tiers::Tier3: start = t.tier03StartIncome, add = t.tier03AddIncomeOnGrade; break;
    case Tiers::Tier4: start = t.tier04StartIncome, add = t.tier04AddIncomeOnGrade; break;
    case Tiers::Tier5: start = t.tier05StartIncome, add = t.tier05AddIncomeOnGrade; break;
    default: return 0;
  }
  // Single precision on purpose: the money points compute the same float sum.
  float level = static_cast<float>(_incomeLevel);
  float product = add * level;
  float sum = start + product;
  // The bonus multiplies the design's float result; with no bonus the value is that result.
  return incomeBonus == 0 ? static_cast<double>(sum) : static_cast<double>(sum) * (1 + incomeBonus);
}

bool GameBalanceManager::IsMergeTier(Tiers tier) {
  auto index = static_cast<int32_t>(tier);
  return index >= 0 && index < kMergingTiers;
}

double GameBalanceManager::MergeCost(Tiers tier) const {
  const GameBalanceData& t = Table();
  switch (tier) {
    case Tiers::Tier1: return PriceAt(t.tier01MergeCost, _tierMergeLevels[0]);
    case Tiers::Tier2: return PriceAt(t.tier02MergeCost, _tierMergeLevels[1]);
    case Tiers::Tier3: return PriceAt(t.tier03MergeCost, _tierMergeLevels[2]);
    case Tiers::Tier4: return PriceAt(t.tier04MergeCost, _tierMergeLevels[3]);
    default: return 0;
  }
}

void GameBalanceManager::LevelUpTruckSpawn() {
  ++_truckSpawnedLevel;
  SaveData();
}

void GameBalanceManager::LevelUpIncome() {
  if (!IsIncomeMaxed()) ++_incomeLevel;
  SaveData();
}

void GameBalanceManager::LevelUpArena() {
  if (!IsArenaMaxed()) ++_arenaLevel;
  SaveData();
}

void GameBalanceManager::LevelUpMergeTier(Tiers tier) {
  auto index = static_cast<int32_t>(tier);
  if (index >= 0 && index < kMergingTiers) ++_tierMergeLevels[index];
  SaveData();
}

GameBalanceManager::Color GameBalanceManager::GetMergeColorByTier(Tiers tier) const {
  switch (tier) {
    case Tiers::Tier1: return Table().tier02mergeColor;
    case Tiers::Tier2: return Table().tier03mergeColor;
    case Tiers::Tier3: return Table().tier04mergeColor;
    case Tiers::Tier4: return Table().tier05mergeColor;
    default: return Color::white();
  }
}

GameBalanceManager::Color GameBalanceManager::GetMoneyColorByTier(Tiers tier) const {
  switch (tier) {
    case Tiers::Tier1: return Table().tier01moneyColor;
    case Tiers::Tier2: return Table().tier02moneyColor;
    case Tiers::Tier3: return Table().tier03moneyColor;
    case Tiers::Tier4: return Table().tier04moneyColor;
    case Tiers::Tier5: return Table().tier05moneyColor;
    default: return Color::white();
  }
}

void GameBalanceManager::LoadData() {
  _truckSpawnedLevel = 0;
  _incomeLevel = 0;
  _arenaLevel = 0;
  std::fill(std::begin(_tierMergeLevels), std::end(_tierMergeLevels), 0);
  if (!enableSave) return;
  _truckSpawnedLevel = PrefsStore::GetInt(Constants::TRUCK_SPAWN_LEVEL, 0);
  _incomeLevel = PrefsStore::GetInt(Constants::INCOME_LEVEL, 0);
  _arenaLevel = PrefsStore::GetInt(Constants::ARENA_LEVEL, 0);
  for (int i = 0; i < kMergingTiers; ++i) _tierMergeLevels[i] = PrefsStore::GetInt(kMergeKeys[i], 0);

  // A save from an older, longer table (or edited by hand) must not index past a table: every
  // per-arena list of the scene is indexed by the arena level.
  auto lastIndex = [](const GameBalanceData::Prices& p) {
    return std::max<int32_t>(static_cast<int32_t>(p.size()) - 1, 0);
  };
  _truckSpawnedLevel = std::max(_truckSpawnedLevel, 0);
  _incomeLevel = std::max(_incomeLevel, 0);
  _arenaLevel = std::max(_arenaLevel, 0);
  // Without a table there is nothing to bound them by; they are kept as saved.
  if (balanceData) {
    _incomeLevel = std::min(_incomeLevel, lastIndex(balanceData->incomeGradeCost));
    _arenaLevel = std::min(_arenaLevel, lastIndex(balanceData->arenaGradeCost));
  }
  for (int32_t& level : _tierMergeLevels) level = std::max(level, 0);
}

void GameBalanceManager::SaveData() {
  Progress::WriteInt(Constants::TRUCK_SPAWN_LEVEL, _truckSpawnedLevel);
  Progress::WriteInt(Constants::INCOME_LEVEL, _incomeLevel);
  Progress::WriteInt(Constants::ARENA_LEVEL, _arenaLevel);
  for (int i = 0; i < kMergingTiers; ++i) Progress::WriteInt(kMergeKeys[i], _tierMergeLevels[i]);
  Progress::Commit();
}

void GameBalanceManager::DeclareFields(Pelmora::Platform::FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("balanceData", balanceData);
  fields("enableSave", enableSave);
}

/*
 * Decides whether a village purchase may run and carries it out on the scene's parts. The queries
 * test for a missing part first, then the purchase's own limit, then the money, so a full arena or
 * a topped-out level is reported even when the price is too high. Apply counts on an allowed Query
 * just before it, as Execute arranges, and so uses the balance untested. It charges the price from
 * that query, so the sum taken is the sum checked.
 */
#include "game/purchases.h"

#include <algorithm>

#include "analytics/custom_analytics.h"
#include "world/dragon_spawner.h"

using Tiers = GameBalanceManager::Tiers;

namespace {
// A purchase at `price`: refused when it is above the money.
CommandQuery Priced(double price) {
  return {Progress::wallet().CanAfford(price) ? Refusal::None : Refusal::TooExpensive, price};
}

// Units the paths of `set` can still take.
int64_t FreePlaces(const PathesData& set) {
  int64_t free = 0;
  for (const auto& path : set.TrackPathes()) {
    // Clamping each path at 0 keeps an overfull one from hiding room elsewhere: limits of 5 and 5
    // holding 7 and 3 give 0 + 2 places. The signed cast keeps the subtraction from wrapping.
    if (path)
      free +=
          std::max<int64_t>(0, int64_t{path->AnytimeMaxTracksCount()} - static_cast<int64_t>(path->Trucks().size()));
  }
  return free;
}
}  // namespace

PathesData* PurchaseScene::CurrentPathes() const {
  return balance && pathesData ? PathesOfArena(*pathesData, balance->ArenaLevel()) : nullptr;
}

CommandQuery AddDragonCommand::Query() const {
  // A default CommandQuery means Missing at price 0.
  if (!_scene.balance) return {};
  const double price = _scene.balance->GetTruckSpawnGradeCost();
  PathesData* set = _scene.CurrentPathes();
  // No path set for the current arena also counts as NoRoom.
  if (!set || !set->IsAnyPathEvailable()) return {Refusal::NoRoom, price};
  // A merge that took its three dragons keeps a place for the one it makes.
  if (_scene.merge && _scene.merge->OwesDragon() && FreePlaces(*set) <= 1) return {Refusal::NoRoom, price};
  return Priced(price);
}

void AddDragonCommand::Apply(const CommandQuery& query) {
  Progress::Charge(query.price);
  _scene.balance->LevelUpTruckSpawn();
  if (DragonSpawner* spawner = _scene.Spawner()) spawner->AddTrack(1, true);
}

CommandQuery IncomeCommand::Query() const {
  if (!_scene.balance) return {};
  const double price = _scene.balance->IncomeGradeCost();
  if (_scene.balance->IsIncomeMaxed()) return {Refusal::Maxed, price};
  return Priced(price);
}

void IncomeCommand::Apply(const CommandQuery& query) {
  Progress::Charge(query.price);
  _scene.balance->LevelUpIncome();
}

CommandQuery ArenaCommand::Query() const {
  if (!_scene.balance) return {};
  const double price = _scene.balance->ArenaGradeCost();
  if (_scene.balance->IsArenaMaxed()) return {Refusal::Maxed, price};
  return Priced(price);
}

void ArenaCommand::Apply(const CommandQuery& query) {
  Progress::Charge(query.price);
  GameBalanceManager& balance = *_scene.balance;
  // Raise the level first: the path change, the camera and the analytics below all read
  // ArenaLevel() and need the new value.
  balance.LevelUpArena();
  if (_scene.pathesData) ChangeTruckPath(*_scene.pathesData, balance.ArenaLevel());
  if (_scene.cameraMover) _scene.cameraMover->MoveToNextPoint(balance.ArenaLevel());
  // A scene without the analytics component reports nothing.
  if (Ads::CustomAnalytics* analytics = Ads::CustomAnalytics::Analytics()) {
    analytics->ChangeVillageTo(balance.ArenaLevel());
  }
}

bool MergeCommand::Tier(Tiers& tier) const {
  tier = Tiers::Tier1;
  if (!_scene.merge) return false;
  const int32_t level = _scene.merge->CurrentMergeLevel();
  // The merge level is one above the tier's value, so level 3 gives value 2. A level that names no
  // merge tier returns false and leaves Tier1 in `tier`, which callers must then ignore.
  if (!GameBalanceManager::IsMergeTier(static_cast<Tiers>(level - 1))) return false;
  tier = static_cast<Tiers>(level - 1);
  return true;
}

CommandQuery MergeCommand::Query() const {
  if (!_scene.balance || !_scene.merge) return {};
  Tiers tier = Tiers::Tier1;
  const bool chosen = Tier(tier);
  const double price = chosen ? _scene.balance->MergeCost(tier) : 0;
  // Tested before the tier, so a merge under way reports Merging even when no tier is chosen.
  if (_scene.merge->IsMerging) return {Refusal::Merging, price};
  if (!chosen || !_scene.merge->IsCalculated()) return {Refusal::NoPair, price};
  return Priced(price);
}

void MergeCommand::Apply(const CommandQuery& query) {
  // In this order: the refresh that the charge causes already shows the merge under way.
  _scene.merge->BeginMerge();
  Progress::Charge(query.price);
  Tiers tier = Tiers::Tier1;
  if (Tier(tier)) _scene.balance->LevelUpMergeTier(tier);
}

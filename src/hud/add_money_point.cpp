/*
 * Pays for dragons that enter the trigger and follows each announcer it starts until its animation
 * ends. OnTriggerEnter finds the amount and colour, hands the money to the HUD, then stores a
 * pooled announcer with its subscription in _playing. OnAnimationEnd drops that entry and gives
 * the announcer back.
 */
#include "hud/add_money_point.h"

#include <algorithm>

#include "core/constants.h"
#include "platform/engine/game_object.h"
#include "hud/pool_manager.h"
#include "world/dragon.h"

using namespace Pelmora::Platform;
using Pelmora::Managers::PoolManager;
using Tiers = GameBalanceManager::Tiers;

void AddMoneyPoint::OnTriggerEnter(Collider& other) {
  auto* dragon = other.gameObject()->GetComponent<Pelmora::Truck::Dragon>();
  // Anything refused here leaves the first-touch flag alone, so it cannot start the fire.
  if (!dragon || !IsFollower(dragon)) return;
  double amount = 0;
  Color color = kUnknownTierColor;
  // Dragon levels count from 1 and tier values from 0: level 3 pays as value 2. Outside the range,
  // or without a balance manager, the amount stays 0 but the spell and announcement still run.
  if (balanceManager && dragon->Level >= 1 && dragon->Level <= Pelmora::Constants::TIER_COUNT) {
    const auto tier = static_cast<Tiers>(dragon->Level - 1);
    amount = balanceManager->Income(tier);
    color = balanceManager->GetMoneyColorByTier(tier);
  }
  dragon->CastSpell();
  if (UIManager) UIManager->AddMoney(amount);
  auto* pool = PoolManager::moneyUIAnimationObjectPool();
  if (pool && counterTextPrefab) {
    UIMoneyAnouncer* anouncer = pool->Get(counterTextPrefab.Get(), anouncerContainer.Get());
    anouncer->PlayAnimation(amount, color, dragon->transform());
    std::erase_if(_playing, [](const Playing& p) { return !p.anouncer; });  // gone with their scene
    _playing.push_back({anouncer, anouncer->OnAnimationEnd.Add<&AddMoneyPoint::OnAnimationEnd>(this)});
  }
  if (_isFirstTimeTouched) {
    if (distributor) distributor->StartWork();
    _isFirstTimeTouched = false;
  }
}

void AddMoneyPoint::OnAnimationEnd(UIMoneyAnouncer* obj) {
  // Dropping the entry ends this point's listening to the announcer.
  std::erase_if(_playing, [obj](const Playing& p) { return p.anouncer == obj; });
  // Released last, so a reused announcer no longer reports to this point.
  if (auto* pool = PoolManager::moneyUIAnimationObjectPool()) pool->Release(obj);
}

void AddMoneyPoint::DeclareFields(FieldVisitor& fields) {
  PathPoint::DeclareFields(fields);
  fields("balanceManager", balanceManager);
  fields("distributor", distributor);
  fields("UIManager", UIManager);
  fields("counterTextPrefab", counterTextPrefab);
  fields("anouncerContainer", anouncerContainer);
}

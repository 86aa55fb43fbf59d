/*
 * Turns a dragon's entry into the trigger into a payment event. A collider without a dragon, or
 * with one that IsFollower rejects, is ignored. Otherwise the dragon casts, listeners hear the
 * payment, and the first payment also starts the distributor.
 */
#include "world/add_money_point.h"

#include "core/constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "world/dragon.h"

using namespace Pelmora::Platform;
using Tiers = GameBalanceManager::Tiers;

Event<const MoneyPayment&>& AddMoneyPoint::OnPaid() {
  static Event<const MoneyPayment&> event;
  return event;
}

const bool AddMoneyPoint::_resetRegistered = Engine::AddResetHook([] { OnPaid().Clear(); });

void AddMoneyPoint::OnTriggerEnter(Collider& other) {
  auto* dragon = other.gameObject()->GetComponent<Pelmora::Truck::Dragon>();
  if (!dragon || !IsFollower(dragon)) return;
  MoneyPayment payment{0, kUnknownTierColor, dragon->transform()};
  // Levels count from 1 and tiers from 0, so level 3 reads tier 2. Outside the range, or without a
  // balance manager, a payment of 0 is still raised.
  if (balanceManager && dragon->Level >= 1 && dragon->Level <= Pelmora::Constants::TIER_COUNT) {
    const auto tier = static_cast<Tiers>(dragon->Level - 1);
    payment.amount = balanceManager->Income(tier);
    payment.color = balanceManager->GetMoneyColorByTier(tier);
  }
  dragon->CastSpell();
  OnPaid().Raise(payment);
  if (_isFirstTimeTouched) {
    if (distributor) distributor->StartWork();
    _isFirstTimeTouched = false;
  }
}

void AddMoneyPoint::DeclareFields(FieldVisitor& fields) {
  PathPoint::DeclareFields(fields);
  fields("balanceManager", balanceManager);
  fields("distributor", distributor);
}

/*
 * Listening to an announcer lasts as long as its entry in _playing: Show adds the entry with its
 * subscription, and OnAnimationEnd erases it before the release, so an announcer taken from the
 * pool again is not listened to twice.
 */
#include "hud/payment_announcements.h"

#include <algorithm>

#include "hud/pool_manager.h"

using namespace Pelmora::Platform;
using Pelmora::Managers::PoolManager;

void PaymentAnnouncements::Start() { _paid = AddMoneyPoint::OnPaid().Add<&PaymentAnnouncements::Show>(this); }

void PaymentAnnouncements::Show(const MoneyPayment& payment) {
  auto* pool = PoolManager::moneyUIAnimationObjectPool();
  if (!pool || !counterTextPrefab) return;
  UIMoneyAnouncer* anouncer = pool->Get(counterTextPrefab.Get(), anouncerContainer.Get());
  anouncer->PlayAnimation(payment.amount, payment.color, payment.dragon);
  std::erase_if(_playing, [](const Playing& p) { return !p.anouncer; });  // gone with their scene
  _playing.push_back({anouncer, anouncer->OnAnimationEnd.Add<&PaymentAnnouncements::OnAnimationEnd>(this)});
}

void PaymentAnnouncements::OnAnimationEnd(UIMoneyAnouncer* obj) {
  // Dropping the entry ends this component's listening to the announcer.
  std::erase_if(_playing, [obj](const Playing& p) { return p.anouncer == obj; });
  // Looked up again, not kept from Show, since an engine reset or a new PoolManager may have
  // replaced the pool meanwhile.
  if (auto* pool = PoolManager::moneyUIAnimationObjectPool()) pool->Release(obj);
}

void PaymentAnnouncements::DeclareFields(FieldVisitor& fields) {
  fields("counterTextPrefab", counterTextPrefab);
  fields("anouncerContainer", anouncerContainer);
}

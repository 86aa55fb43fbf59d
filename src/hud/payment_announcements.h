#pragma once
// Shows every payment of the money points as a floating announcer: takes one from the pool,
// plays it with the amount and the tier colour at the paying dragon, and gives it back to the
// pool when it reports its end.

#include <vector>

#include "hud/ui_money_anouncer.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/transform.h"
#include "world/add_money_point.h"

class PaymentAnnouncements : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;
  using UIMoneyAnouncer = Pelmora::Animation::UIMoneyAnouncer;

  Ref<UIMoneyAnouncer> counterTextPrefab;               // announcer template; designer-set
  Ref<Pelmora::Platform::Transform> anouncerContainer;  // parent of the announcers; designer-set

  // One payment: an announcer from the pool, played (nothing without a pool or a template).
  void Show(const MoneyPayment& payment);
  // The announcer's end: back to the pool, and this component stops listening to it.
  void OnAnimationEnd(UIMoneyAnouncer* obj);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Subscribes to the money points' payments; after the HUD controller's Start (it comes first
  // in the scene), so the money is taken before the amount is shown, as a payment always did.
  void Start() override;

 private:
  Pelmora::Platform::Subscription _paid;  // Show on every money point's payment
  // The announcers this component started and listens to until they end.
  struct Playing {
    Ref<UIMoneyAnouncer> anouncer;
    Pelmora::Platform::Subscription ended;
  };
  std::vector<Playing> _playing;
};

#pragma once
// A money point: a trigger volume on a dragon path that pays a passing dragon of that path the
// income of its tier and makes the dragon breathe fire. The point's first payment starts the
// village fire.
//
// The point knows nothing of the screen: it tells every payment through OnPaid, and the HUD
// subscribes (its controller takes the money, its announcements show the amount).

#include "economy/game_balance_manager.h"
#include "effects/fire_distributor.h"
#include "platform/engine/event.h"
#include "platform/engine/transform.h"
#include "platform/math/color.h"
#include "platform/physics/collider.h"
#include "world/path_point.h"

// One payment of a money point, as OnPaid tells it.
struct MoneyPayment {
  double amount = 0;                               // money paid: the tier's income, or 0
  Pelmora::Platform::Color color;                  // the tier's money colour, or kUnknownTierColor
  Pelmora::Platform::Transform* dragon = nullptr;  // the paying dragon's transform; never null
};

class AddMoneyPoint : public PathPoint {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // Colour of the payment of a dragon outside the tiers: yellow (1, 0.92156863, 0.015686275, 1).
  static constexpr Pelmora::Platform::Color kUnknownTierColor{1, 0.92156863f, 0.015686275f, 1};

  Ref<GameBalanceManager> balanceManager;                // incomes and money colours; designer-set
  Ref<Pelmora::Animation::FireDistributor> distributor;  // the village fire; designer-set

  // Raised by every payment of every money point, after the dragon's cast and before the fire
  // starts; listeners run in the order they were added (the HUD's controller first: it takes the
  // money). Every listener is dropped by the engine's Reset.
  static Pelmora::Platform::Event<const MoneyPayment&>& OnPaid();

  // Whether this point has not paid yet since the scene was loaded.
  bool isFirstTimeTouched() const { return _isFirstTimeTouched; }
  // A payment of this point made without its trigger (a simulation that moved the dragons over
  // frames): it has paid. The fire is the caller's: such a payment never is the first while the
  // fire waits for one.
  void PaidWithoutTrigger() { _isFirstTimeTouched = false; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void OnTriggerEnter(Pelmora::Platform::Collider& other) override;

 private:
  bool _isFirstTimeTouched = true;
  static const bool _resetRegistered;
};

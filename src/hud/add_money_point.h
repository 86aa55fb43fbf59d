#pragma once
// A money point: a trigger volume on a dragon path that pays a passing dragon of that path the
// income of its tier, shows the amount as a floating announcer from the pool and makes the
// dragon breathe fire. The point's first payment starts the village fire.
//
// It lives with the HUD rather than with the other path points: it pays through the HUD
// controller and shows the HUD's announcer, and the world never depends on the HUD.

#include <vector>

#include "effects/fire_distributor.h"
#include "hud/ui_manager.h"
#include "hud/ui_money_anouncer.h"
#include "platform/physics/collider.h"
#include "world/path_point.h"

class AddMoneyPoint : public PathPoint {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;
  using UIMoneyAnouncer = Pelmora::Animation::UIMoneyAnouncer;

  // Colour of the announcement of a dragon outside the tiers: yellow (1, 0.92156863, 0.015686275, 1).
  static constexpr Pelmora::Platform::Color kUnknownTierColor{1, 0.92156863f, 0.015686275f, 1};

  Ref<GameBalanceManager> balanceManager;                 // incomes and money colours; designer-set
  Ref<Pelmora::Animation::FireDistributor> distributor;  // the village fire; designer-set
  Ref<::UIManager> UIManager;                             // receives the money; designer-set
  Ref<UIMoneyAnouncer> counterTextPrefab;                 // announcer template; designer-set
  Ref<Pelmora::Platform::Transform> anouncerContainer;    // parent of the announcers; designer-set

  // The announcer's end: back to the pool, and this point stops listening to it.
  void OnAnimationEnd(UIMoneyAnouncer* obj);
  // Whether this point has not paid yet since the scene was loaded.
  bool isFirstTimeTouched() const { return _isFirstTimeTouched; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void OnTriggerEnter(Pelmora::Platform::Collider& other) override;

 private:
  bool _isFirstTimeTouched = true;
  // The announcers this point started and listens to until they end.
  struct Playing {
    Ref<UIMoneyAnouncer> anouncer;
    Pelmora::Platform::Subscription ended;
  };
  std::vector<Playing> _playing;
};

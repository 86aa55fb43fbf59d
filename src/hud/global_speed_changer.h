#pragma once
// The speed boost control: the second of two taps on the boost button that come less than a
// cool-down apart switches the boost on, every further tap keeps it on, and the boost ends one
// cool-down (real time) after the last tap. An arena upgrade drops the speed to default and
// makes taps ignored until the next farmer state changer fires.

#include <vector>

#include "game/command.h"
#include "hud/purchase_buttons.h"
#include "platform/engine/component.h"
#include "platform/tasks/task.h"
#include "platform/ui/ui.h"
#include "world/farmer_state_changer.h"

class GlobalSpeedChanger : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // The arena upgrade button; designer-set.
  Ref<ArenaButton> arenaButton;
  // The trigger points at which farmers start running; each one lifts the lock; designer-set.
  std::vector<Ref<Pelmora::Truck::FarmerStateChanger>> farmerStateChangers;
  // The boost button the player taps; designer-set.
  Ref<Pelmora::Platform::Button> speedChangeButton;
  // Speed factor outside a boost; designer-set (1 when not set).
  float defaultSpeed = 1;
  // Speed factor during a boost; designer-set (1 when not set).
  float increasedSpeed = 1;
  // Milliseconds of real time a tap keeps the boost (or an armed first tap) alive; designer-set.
  int32_t coolDownInMilliseconds = 0;

  // The boost button's click listener: runs the tap as a command (TapBoostCommand).
  void ArrangeSpeed();
  // One tap, when the boost is not locked: the second of two taps within a cool-down switches
  // the boost on; every tap restarts the cool-down.
  void Tap();
  void IncreaseSpeed();
  void SetDefaultSpeed();
  // Restarts the cool-down.
  void SetTimer();
  Pelmora::Platform::Task SetTaskTimer(int32_t milliseconds);
  // The arena button's listener: locks the boost and sets the default speed.
  void TurnOffChangingSpeed();
  // A farmer state changer's listener: lifts the lock.
  void TurnOnChangingSpeed();

  bool isSpeedIncreased() const { return _isSpeedIncreased; }
  bool dontChangeSpeed() const { return _dontChangeSpeed; }
  int32_t clicksCount() const { return _clicksCount; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  bool _isSpeedIncreased = false;
  bool _dontChangeSpeed = false;
  int32_t _clicksCount = 0;
  // The latest cool-down; restarted by each tap and ended by the control's destruction, so a
  // pending timer never acts on a destroyed control.
  Pelmora::Platform::RestartableWait _cancellationToken;
  // The three listeners added while enabled.
  Pelmora::Platform::Subscription _tapped, _arenaClicked;
  std::vector<Pelmora::Platform::Subscription> _farmersRunning;
};

// The player's tap on the boost as a command: refused (Locked) from an arena upgrade until the
// first dragon reaches a farmer trigger of the new arena. Free, and saves nothing.
class TapBoostCommand {
 public:
  explicit TapBoostCommand(GlobalSpeedChanger& boost) : _boost(boost) {}
  CommandQuery Query() const { return {_boost.dontChangeSpeed() ? Refusal::Locked : Refusal::None, 0}; }
  void Apply(const CommandQuery&) { _boost.Tap(); }

 private:
  GlobalSpeedChanger& _boost;
};

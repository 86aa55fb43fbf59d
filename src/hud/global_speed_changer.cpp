#include "hud/global_speed_changer.h"

#include "effects/global_speed_controller.h"

using namespace Pelmora::Platform;

void GlobalSpeedChanger::OnEnable() {
  if (speedChangeButton) _tapped = speedChangeButton->onClick.Add<&GlobalSpeedChanger::ArrangeSpeed>(this);
  for (auto& changer : farmerStateChangers) {
    if (changer) _farmersRunning.push_back(changer->OnStateChanged.Add<&GlobalSpeedChanger::TurnOnChangingSpeed>(this));
  }
  if (arenaButton) _arenaClicked = arenaButton->SubscribeOnClick<&GlobalSpeedChanger::TurnOffChangingSpeed>(this);
}

void GlobalSpeedChanger::OnDisable() {
  _tapped.Reset();
  _farmersRunning.clear();
  _arenaClicked.Reset();
}

void GlobalSpeedChanger::Start() { SetDefaultSpeed(); }

void GlobalSpeedChanger::ArrangeSpeed() { Execute(TapBoostCommand(*this)); }

void GlobalSpeedChanger::Tap() {
  if (_dontChangeSpeed) return;
  if (!_isSpeedIncreased && _clicksCount > 0) {
    IncreaseSpeed();
    _isSpeedIncreased = true;
  }
  SetTimer();
  ++_clicksCount;
}

void GlobalSpeedChanger::IncreaseSpeed() { GlobalSpeedController::ChangeSpeed(increasedSpeed); }
void GlobalSpeedChanger::SetDefaultSpeed() { GlobalSpeedController::ChangeSpeed(defaultSpeed); }

void GlobalSpeedChanger::SetTimer() { SetTaskTimer(coolDownInMilliseconds); }

Task GlobalSpeedChanger::SetTaskTimer(int32_t milliseconds) {
  // Cancelled by the next tap or by the control's destruction: ends here without effect.
  co_await Delay(milliseconds, DelayType::Unscaled, _cancellationToken.Restart(destroyCancellationToken()));
  SetDefaultSpeed();
  _isSpeedIncreased = false;
  _clicksCount = 0;
}

void GlobalSpeedChanger::TurnOffChangingSpeed() {
  _dontChangeSpeed = true;
  SetDefaultSpeed();
  // The lock ends the series too. Left running, a series whose boost flag outlives the lock
  // (the lock lifted before the cool-down ran out) keeps the default speed while every tap
  // restarts its cool-down: a player who keeps tapping would never be boosted again.
  _cancellationToken.Cancel();
  _isSpeedIncreased = false;
  _clicksCount = 0;
}

void GlobalSpeedChanger::TurnOnChangingSpeed() { _dontChangeSpeed = false; }

void GlobalSpeedChanger::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("arenaButton", arenaButton);
  fields("farmerStateChangers", farmerStateChangers);
  fields("speedChangeButton", speedChangeButton);
  fields("defaultSpeed", defaultSpeed);
  fields("increasedSpeed", increasedSpeed);
  fields("coolDownInMilliseconds", coolDownInMilliseconds);
}

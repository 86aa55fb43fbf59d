/*
 * Drives a dragon's attack and a farmer's run through boolean animator parameters, and keeps both
 * animators at the global speed factor. An attack sets its flag, starts the fire and restarts a
 * single timer. The timer running out and StopFire both finish through EndAttack, which clears the
 * flag and stops the fire.
 */
#include "effects/unit_animators.h"

#include "core/constants.h"
#include "effects/global_speed_controller.h"

namespace Pelmora::Animation {

using namespace Platform;

namespace {
void ApplySpeed(const Ref<Animator>& animator) {
  if (animator) animator->speed = GlobalSpeedController::SpeedModifier();
}
}  // namespace

void DragonAnimator::OnEnable() {
  // Applied at once because the event reports later changes only; a unit enabled in the middle of
  // a boost would otherwise miss the current factor.
  ApplySpeed(animator);
  _speedChanged = GlobalSpeedController::OnSpeedChanged().Add<&DragonAnimator::FollowSpeed>(this);
}

void DragonAnimator::OnDisable() { _speedChanged = {}; }

void DragonAnimator::FollowSpeed(bool) { ApplySpeed(animator); }

void FarmerAnimator::OnEnable() {
  ApplySpeed(animator);
  _speedChanged = GlobalSpeedController::OnSpeedChanged().Add<&FarmerAnimator::FollowSpeed>(this);
}

void FarmerAnimator::OnDisable() { _speedChanged = {}; }

void FarmerAnimator::FollowSpeed(bool) { ApplySpeed(animator); }

void DragonAnimator::PlayAttackAnimation() {
  if (animator) animator->SetBool(Constants::IS_ATTACK, true);
  for (auto& fx : fireFXs) {
    if (fx) fx->Play();
  }
  SetAnimationTimer();
}

void DragonAnimator::SetAnimationTimer() { SetTaskFireFXsTimer(); }

Task DragonAnimator::SetTaskFireFXsTimer() {
  // Restarting cancels the wait already running, so an attack begun 0.6 s into a 1 s timer burns
  // until 1.6 s.
  CancellationToken token = _fireTimer.Restart(destroyCancellationToken());
  float elapsed = 0;
  // A cancelled wait never returns: a timer cancelled by a new attack, StopFire or the
  // dragon's destruction ends here without touching anything.
  while (!(elapsed >= fireDuration)) {
    // Time is added before the wait: at factor 1, a duration of 1 with frames of 0.25 ends after
    // four waits, at factor 2 after two.
    elapsed += GlobalSpeedController::ModifiedDeltaTime();
    co_await NextShownFrame(token);
  }
  EndAttack();
}

void DragonAnimator::StopFire() {
  if (!_fireTimer.started()) return;
  // Cancelled before the attack is ended, so the old timer cannot end it a second time.
  _fireTimer.Cancel();
  EndAttack();
}

void DragonAnimator::EndAttack() {
  if (animator) animator->SetBool(Constants::IS_ATTACK, false);
  for (auto& fx : fireFXs) {
    if (fx) fx->Stop();
  }
}

void DragonAnimator::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("animator", animator);
  fields("fireDuration", fireDuration);
  fields("fireFXs", fireFXs);
}

void FarmerAnimator::PlayRunAnimation() {
  if (animator) animator->SetBool(Constants::IS_RUN, true);
}

void FarmerAnimator::PlayIdleAnimation() {
  if (animator) animator->SetBool(Constants::IS_RUN, false);
}

void FarmerAnimator::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("animator", animator);
}

}  // namespace Pelmora::Animation

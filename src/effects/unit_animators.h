#pragma once
// A dragon's attack: the attack flag of its animation controller and its fire particles, for
// fireDuration seconds of speed-modified time. Both unit animators keep their controller's
// playback speed at the global speed factor while enabled, so that the units' clips (wing
// beats, the farmers' run) speed up with everything else during a boost.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/fx/animator.h"
#include "platform/fx/particle_emitter.h"
#include "platform/tasks/task.h"

namespace Pelmora::Animation {

class DragonAnimator : public Platform::Component {
 public:
  // The dragon's animation controller, with the boolean parameter "IsAttack"; designer-set.
  Platform::Ref<Platform::Animator> animator;
  // Seconds of speed-modified time one attack lasts; 1.
  float fireDuration = 1.0f;
  // The fire effects played during an attack, in order; designer-set.
  std::vector<Platform::Ref<Platform::ParticleEmitter>> fireFXs;

  // Raises "IsAttack", starts the fire and (re)starts the fire timer.
  void PlayAttackAnimation();
  // Cancels the running timer and starts a new one.
  void SetAnimationTimer();
  // The fire timer (restarting it cancels the one running): burns until fireDuration of
  // speed-modified time has passed, then ends the attack unless cancelled first.
  Platform::Task SetTaskFireFXsTimer();
  // Ends the attack at once (nothing before the first attack).
  void StopFire();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void EndAttack();
  void FollowSpeed(bool changed);

  Platform::Subscription _speedChanged;  // FollowSpeed on the global speed event while enabled

  // The fire timer; ended by the next attack, StopFire or the dragon's destruction.
  Platform::RestartableWait _fireTimer;
};

class FarmerAnimator : public Platform::Component {
 public:
  // The farmer's animation controller, with the boolean parameter "IsRun"; designer-set.
  Platform::Ref<Platform::Animator> animator;

  void PlayRunAnimation();
  void PlayIdleAnimation();

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void FollowSpeed(bool changed);

  Platform::Subscription _speedChanged;  // FollowSpeed on the global speed event while enabled
};

}  // namespace Pelmora::Animation

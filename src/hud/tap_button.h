#pragma once
// The tap prompt of the speed boost, driven by the speed notifications and by whether this is
// the first play.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/fx/animator.h"

class TapButton : public Pelmora::Platform::Component {
 public:
  Pelmora::Platform::Ref<Pelmora::Platform::Animator> mainAnimator;  // plays the prompt; designer-set
  std::string tapToBoostTriggerName;                                 // boolean parameter of the tap-to-boost prompt
  std::string tapFasterTriggerName;                                  // boolean parameter of the tap-faster prompt

  void SetIdle();
  void SetTapToBoost();
  void SetTapFaster();
  // The listener of the global speed event; `speedChanged` is true for a factor other than 1.
  void ChangeState(bool speedChanged);

  bool isFirstPlay() const { return _isFirstPlay; }
  int32_t showCount() const { return _showCount; }

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;

 private:
  Pelmora::Platform::Subscription _speedChanged;  // ChangeState on the global speed event
  void SetBoth(bool tapToBoost, bool tapFaster);
  bool _isFirstPlay = false;  // no "IS_FIRST_PLAY" in the store when created
  int32_t _showCount = 0;     // prompts shown in this run
};

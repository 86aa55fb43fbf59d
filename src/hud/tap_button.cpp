/*
 * Picks the boost prompt from the global speed notifications. A changed speed sets the animator
 * idle; a return to normal shows tap-to-boost once in a first play, or tap-faster in later ones.
 */
#include "hud/tap_button.h"

#include "core/constants.h"
#include "effects/global_speed_controller.h"
#include "platform/prefs/prefs_store.h"

using namespace Pelmora::Platform;

void TapButton::Awake() {
  _isFirstPlay = !PrefsStore::HasKey(Pelmora::Constants::IS_FIRST_PLAY);
  _speedChanged = GlobalSpeedController::OnSpeedChanged().Add<&TapButton::ChangeState>(this);
}

void TapButton::SetBoth(bool tapToBoost, bool tapFaster) {
  if (!mainAnimator) return;
  // Both parameters are written on each call, so the earlier prompt is switched off.
  mainAnimator->SetBool(tapToBoostTriggerName, tapToBoost);
  mainAnimator->SetBool(tapFasterTriggerName, tapFaster);
}

void TapButton::SetIdle() { SetBoth(false, false); }
void TapButton::SetTapToBoost() { SetBoth(true, false); }
void TapButton::SetTapFaster() { SetBoth(false, true); }

void TapButton::ChangeState(bool speedChanged) {
  if (speedChanged) {
    SetIdle();
  } else if (_isFirstPlay) {
    if (_showCount == 0) {
      SetTapToBoost();
      _showCount = 1;
    }
  } else if (_showCount <= 2) {
    // Counted from 0 while at most 2, so the prompt is set three times per run.
    ++_showCount;
    SetTapFaster();
  }
}

void TapButton::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("mainAnimator", mainAnimator);
  fields("tapToBoostTriggerName", tapToBoostTriggerName);
  fields("tapFasterTriggerName", tapFasterTriggerName);
}

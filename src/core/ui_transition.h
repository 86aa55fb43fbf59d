#pragma once
// The show/hide transition that UIHider and UIScaler share: a progress from 0 (fully shown) to
// 1 (fully hidden), held back during the first showDelay seconds of the element's life, that each
// element applies its own way (opacity, scale).

#include "core/ui_element.h"

namespace Pelmora::HCPelmoraCore {

// The frame time a widget animates by: the unscaled frame time when `useUnscaledTime`, else the
// ordinary one. Never the game's speed factor.
float WidgetDeltaTime(bool useUnscaledTime);

class UITransitionElement : public UIElement {
 public:
  bool isHidden = false;        // the state it moves toward; false
  float showDelay = 0.5f;       // seconds after creation before any transition runs; 0.5
  float showTime;               // seconds of a full transition; the element's own default
  bool useUnscaledTime = true;  // animate by unscaled time; true

  // Sets the target state; the transition follows frame by frame.
  void Show() override;
  void Hide() override;
  // Sets the state and applies its end at once.
  void ShowInstantly() override;
  void HideInstantly() override;
  // Sets the target state only.
  void SetHidden(bool hidden);

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  explicit UITransitionElement(float defaultShowTime) : showTime(defaultShowTime) {}
  // Computes the speed and jumps to hidden when authored hidden; elements look up what they
  // animate first.
  void Awake() override;
  // One step of the transition: once past the delay, the progress moves by the frame time and
  // is applied every frame.
  void Update() override;
  // Shows the progress on screen.
  virtual void Apply() = 0;
  // 0 = fully shown ... 1 = fully hidden.
  float progress() const { return _progress; }

 private:
  float _showDelayTimer = 0;  // seconds of scaled time counted since creation
  float _progress = 0;        // 0 = fully shown, 1 = fully hidden
  float _speed = 0;           // progress per second: 1 / showTime, or the largest float
};

}  // namespace Pelmora::HCPelmoraCore

/*
 * Runs one floating money text as a coroutine, frame by frame. Starting it records where the
 * payment happened and hides the container; after the delay the visuals are reset and the
 * animation loop advances a clock that sets position, scale and colour. Awake must have run first,
 * since it supplies the camera, the text's transform and the half time. An instance can be played
 * again after its end event, but runs must not overlap, as they share the clock and colours.
 */
#include "hud/ui_money_anouncer.h"

#include <algorithm>

#include "camera/camera_manager.h"
#include "core/number_notation.h"
#include "effects/global_speed_controller.h"
#include "platform/time/time.h"
#include "platform/ui/screen.h"

namespace Pelmora::Animation {

using namespace Platform;
using HCPelmoraCore::MoneyText;

void UIMoneyAnouncer::Awake() {
  CameraManager* manager = CameraManager::Instance();
  _lookAtCamera = manager ? manager->MainCamera() : Camera::main();
  _moneyTextTransform = moneyText ? moneyText->transform() : nullptr;
  _targetTextPosition = {0, flyUpYPosition, 0};
  // Derived once here: a later change of animationTime moves the loop's end but not the midpoint.
  _halfAnimationTime = animationTime * 0.5f;
}

void UIMoneyAnouncer::PlayAnimation(double amount, Color color, Transform* point) {
  // Without a dragon the announcer's own position stands in.
  Vector3 paidAt = point ? point->position() : transform()->position();
  PlayAnimationTask(amount, color, point, paidAt);
}

// Undoes what the previous run left: the container's zero scale, the risen and shrunken text, the
// faded icon and the spent time. The target colour keeps red, green and blue, so the text's fade
// changes alpha alone.
void UIMoneyAnouncer::Initialize(double amount, Color color, Vector3 position) {
  transform()->setPosition(position);
  if (textContainer) textContainer->setLocalScale(Vector3::one());
  if (Transform* text = _moneyTextTransform.Get()) {
    text->setLocalPosition(Vector3::zero());
    text->setLocalScale(Vector3::one());
    text->setLocalRotation(Quaternion::identity());
  }
  if (moneyIcon) moneyIcon->color = Color::white();
  _color = color;
  _targetColor = {color.r, color.g, color.b, disapearAlpha};
  if (moneyText) {
    moneyText->color = color;
    moneyText->text = MoneyText::Format(amount, 2, 1, false);
  }
  _timeSpent = 0;
}

void UIMoneyAnouncer::FaceCamera(const Camera& camera, Transform& container) {
  const Transform* from = transform();
  const Transform* to = camera.transform();
  // The container is usually this announcer's child: its chain then holds this announcer's.
  if (_turnedContainer.Matches(&container) && (_turnedContainer.Holds(from) || _turnedFrom.Matches(from)) &&
      _turnedTo.Matches(to)) {
    return;
  }
  container.LookAt(from->position() + camera.forward(), camera.up());
  // Recorded after the turn, because the container's new rotation is part of its chain; recorded
  // before, the next comparison would fail and the turn would never be skipped.
  _turnedContainer.Record(&container);
  _turnedFrom.Record(from);
  _turnedTo.Record(to);
  // A container above this announcer or the camera moves what the turn reads: the next turn
  // would differ although nothing else changed, so it is never skipped.
  if ((from != &container && _turnedFrom.Holds(&container)) || _turnedTo.Holds(&container)) _turnedContainer.Clear();
}

Task UIMoneyAnouncer::PlayAnimationTask(double amount, Color color, Ref<Transform> point, Vector3 paidAt) {
  if (textContainer) textContainer->setLocalScale(Vector3::zero());
  // Every wait ends with the announcer: destroyed with its scene, the task stops there.
  const CancellationToken alive = destroyCancellationToken();
  // The delay counts modified time in milliseconds: at 0.016 modified seconds a frame, 1300 is
  // reached after 82 frames (82 x 16 = 1312).
  float waited = 0;
  while (waited < static_cast<float>(delay)) {
    waited += GlobalSpeedController::ModifiedDeltaTime() * 1000.0f;
    co_await NextShownFrame(alive);
  }
  Initialize(amount, color, point ? point->position() : paidAt);
  while (_timeSpent <= animationTime) {
    float modifier = GlobalSpeedController::SpeedModifier();
    // The animation speeds up with the game but does not slow down with it: with maxSpeed 6, a
    // modifier of 0.5 gives 1, 3 gives 3 and 10 gives 6.
    float k = modifier < 1.0f ? 1.0f : std::min(modifier, maxSpeed);
    // Nothing is torn down before the frame ends: what is present now stays so for this pass.
    Transform* container = textContainer.Get();
    if (Camera* camera = _lookAtCamera.Get(); camera && container) FaceCamera(*camera, *container);
    _timeSpent += k * Time::deltaTime();
    Transform* text = _moneyTextTransform.Get();
    if (_timeSpent <= _halfAnimationTime) {
      // With a half time of 0.5 and 0.25 spent, t is 0.5: half the rise and half of maxScale. A
      // zero half time gives 1 instead of a division by zero.
      float t = Mathf::Clamp01(_halfAnimationTime > 0 ? _timeSpent / _halfAnimationTime : 1.0f);
      if (text) {
        // With reduced motion the amount grows and fades where it was paid, without rising.
        text->setLocalPosition(Screen::preferences().reducedMotion ? Vector3::zero() : _targetTextPosition * t);
        text->setLocalScale(maxScale * t);
      }
    } else {
      // t starts again from 0 for the second half: 0.75 spent of 1.0 gives 0.5. The clock can step
      // past animationTime in the last pass, and the clamp then holds the end values.
      float t = Mathf::Clamp01(_halfAnimationTime > 0 ? (_timeSpent - _halfAnimationTime) / _halfAnimationTime : 1.0f);
      if (text) text->setLocalScale(maxScale + (disapearScale - maxScale) * t);
      // The icon fades to nothing, while the text below stops at disapearAlpha: from alpha 1 to
      // 0.2, t 0.5 gives 0.6.
      if (Image* icon = moneyIcon.Get()) icon->color = {1 - t, 1 - t, 1 - t, 1 - t};
      if (Text* amountText = moneyText.Get()) {
        amountText->color = {_color.r + (_targetColor.r - _color.r) * t, _color.g + (_targetColor.g - _color.g) * t,
                             _color.b + (_targetColor.b - _color.b) * t, _color.a + (_targetColor.a - _color.a) * t};
      }
    }
    co_await NextShownFrame(alive);
  }
  if (!OnAnimationEnd.Empty()) OnAnimationEnd.Raise(this);
}

void UIMoneyAnouncer::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("moneyText", moneyText);
  fields("textContainer", textContainer);
  fields("moneyIcon", moneyIcon);
  fields("delay", delay);
  fields("animationTime", animationTime);
  fields("flyUpYPosition", flyUpYPosition);
  fields("maxSpeed", maxSpeed);
  fields("disapearAlpha", disapearAlpha);
  fields("disapearScale", disapearScale);
  fields("maxScale", maxScale);
}

}  // namespace Pelmora::Animation

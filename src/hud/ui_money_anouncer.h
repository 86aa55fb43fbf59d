#pragma once
// The floating amount of an income payment: hidden for a start delay, then shown where the
// paying dragon is, rising and growing for half the animation, shrinking and fading for the other
// half, always turned to the camera; then it reports its end so it can go back to the pool.

#include "core/pose_chain.h"
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/transform.h"
#include "platform/tasks/task.h"
#include "platform/ui/ui.h"

namespace Pelmora::Animation {

class UIMoneyAnouncer : public Platform::Component {
 public:
  using Color = Platform::Color;
  using Vector3 = Platform::Vector3;

  // Shows the amount; designer-set.
  Platform::Ref<Platform::Text> moneyText;
  // Parent of the text and the icon: scaled to 0 to hide both, turned to the camera.
  Platform::Ref<Platform::Transform> textContainer;
  // The coin beside the amount; designer-set.
  Platform::Ref<Platform::Image> moneyIcon;
  // Milliseconds of speed-modified time the announcer stays hidden first; 1300.
  int32_t delay = 1300;
  // Seconds of animation time of the visible part; 1.0.
  float animationTime = 1.0f;
  // How far the text rises, container units along its up; 1.5.
  float flyUpYPosition = 1.5f;
  // Upper bound of the speed factor applied to the animation; 6.0.
  float maxSpeed = 6.0f;
  // Alpha the text fades to; 0.2.
  float disapearAlpha = 0.2f;
  // The text's local scale at the end; (0, 0, 0).
  Vector3 disapearScale;
  // The text's local scale at mid-animation; (0, 0, 0).
  Vector3 maxScale;
  // Raised once per PlayAnimation, when the animation has finished, never in the frame of the call.
  Platform::Event<UIMoneyAnouncer*> OnAnimationEnd;

  // Starts one announcement of `amount` in `color` at the dragon `point` and returns at once. The
  // payment's place is recorded now: the announcer shows there if the dragon is gone when the
  // delay ends, and at the dragon's place then otherwise.
  void PlayAnimation(double amount, Color color, Platform::Transform* point);
  // Prepares one announcement shown at the world `position`.
  void Initialize(double amount, Color color, Vector3 position);
  Platform::Task PlayAnimationTask(double amount, Color color, Platform::Ref<Platform::Transform> point,
                                   Vector3 paidAt);

  // Animation seconds elapsed in the current announcement.
  float timeSpent() const { return _timeSpent; }
  Color color() const { return _color; }
  Color targetColor() const { return _targetColor; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Takes the main camera from the camera manager (the scene's first camera without one), the
  // text's transform and the derived animation targets.
  void Awake() override;

 private:
  // Turns `container` to the camera (look at this announcer's position plus the camera's forward,
  // with the camera's up), unless nothing that turn reads has changed since the last one: the
  // local poses and parents of the container, this announcer and the camera and all their
  // ancestors, the container's rotation included, bit for bit as they were right after it. The
  // turn would then write that same rotation again. A container that is an ancestor of this
  // announcer or of the camera is turned every time.
  void FaceCamera(const Platform::Camera& camera, Platform::Transform& container);

  Platform::Ref<Platform::Transform> _moneyTextTransform;
  Platform::Ref<Platform::Camera> _lookAtCamera;
  Color _color;
  Color _targetColor;
  Vector3 _targetTextPosition;
  float _timeSpent = 0;
  float _halfAnimationTime = 0;
  // What the last turn to the camera read, recorded right after it: the container's chain, this
  // announcer's and the camera's.
  HCPelmoraCore::PoseChain _turnedContainer, _turnedFrom, _turnedTo;
};

}  // namespace Pelmora::Animation

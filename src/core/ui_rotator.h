#pragma once
// UIRotator: spins its object about its local Z axis, clockwise as the viewer sees it.

#include "platform/engine/component.h"
#include "platform/ui/ui.h"

namespace Pelmora::HCPelmoraCore {

class UIRotator : public Platform::Component {
 public:
  bool isRotating = true;       // spinning; true
  float rotationSpeed = 40;     // degrees per second, clockwise; 40
  bool useUnscaledTime = true;  // spin by unscaled time; true

  // The property in front of isRotating.
  bool IsRotation() const { return isRotating; }
  void SetIsRotation(bool value) { isRotating = value; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Platform::Ref<Platform::RectTransform> _rectTransform;  // its own; may be absent
};

}  // namespace Pelmora::HCPelmoraCore

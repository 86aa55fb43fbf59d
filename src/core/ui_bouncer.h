#pragma once
// UIBouncer: a repeating pulse of its object's scale, once per bounceTime seconds.

#include "platform/engine/component.h"
#include "platform/ui/ui.h"

namespace Pelmora::HCPelmoraCore {

class UIBouncer : public Platform::Component {
 public:
  bool isBouncing = true;       // pulsing; false holds the scale at 1 until it is set again; true
  float bounceTime = 0.5f;      // seconds of one pulse; 0.5
  float bounceKoef = 0.05f;     // pulse height: the scale peaks at 1 + bounceKoef; 0.05
  bool useUnscaledTime = true;  // pulse by unscaled time; true

  // The property in front of isBouncing.
  bool IsBouncing() const { return isBouncing; }
  void SetIsBouncing(bool value) { isBouncing = value; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Platform::Ref<Platform::RectTransform> _rectTransform;  // its own; may be absent
  bool _isGrowing = true;
  float _bounceProgress = 0;  // 0..1 through the growing phase
  float _bounceSpeed = 0;     // 1 / bounceTime, or 0 for no positive bounceTime
};

}  // namespace Pelmora::HCPelmoraCore

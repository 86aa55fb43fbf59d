#pragma once
// A one-shot volume: the first dragon to enter it sets every farmer of one farmer path set
// running; then the volume removes itself.

#include "platform/engine/event.h"
#include "platform/physics/collider.h"
#include "world/pathes_data.h"

namespace Pelmora::Truck {

class FarmerStateChanger : public Platform::Component {
 public:
  // A farmer path set (farmers only); designer-set.
  Platform::Ref<PathesData> pathesData;
  // Raised once, after the farmers were set running.
  Platform::Event<> OnStateChanged;

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  void OnTriggerEnter(Platform::Collider& other) override;

 private:
  bool _fired = false;  // a second dragon in the same frame finds it spent
};

}  // namespace Pelmora::Truck

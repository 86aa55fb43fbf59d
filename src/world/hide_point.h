#pragma once
// A hide point: a farmer walking in vanishes for a random time, then runs on.

#include <vector>

#include "platform/physics/collider.h"
#include "platform/tasks/task.h"
#include "world/farmer.h"
#include "world/path_point.h"

class HidePoint : public PathPoint {
 public:
  using Farmer = Pelmora::Truck::Farmer;

  int32_t hideTimeMin = 1000;  // shortest hiding time, ms of game time; 1000
  int32_t hideTimeMax = 5000;  // longest hiding time, ms, included; 5000
  // Farmers hidden here that have not yet re-entered the volume.
  std::vector<Pelmora::Platform::Ref<Farmer>> farmers;

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void OnTriggerEnter(Pelmora::Platform::Collider& other) override;

 private:
  // Hides the farmer, waits, shows it again and sets it running. Ends with the farmer if it is
  // destroyed meanwhile; the point itself may go.
  static Pelmora::Platform::Task Hide(Pelmora::Platform::Ref<Farmer> farmer, int32_t milliseconds);
};

#pragma once
// A farmer: village scenery that stands on its path until set running, then runs for good.

#include "world/truck.h"

namespace Pelmora::Truck {

class Farmer final : public Truck {
 public:
  // Run animation; it sits on a child object; designer-set.
  Platform::Ref<Animation::FarmerAnimator> farmerAnimator;

  void SetNewPathSpline(Platform::PathSpline* path, bool changePathSplineImidiately) override;
  void SetNextStep() override;
  // SetNextStep with the frame's speed as given (and the pose of the path it remembers).
  [[gnu::always_inline]] inline void Step(FrameStep& frame);
  // Runs from the distance on the path nearest to where it stands; there is no way back.
  void ChangeStateToRun();
  bool isRunning() const { return _isRun; }
  // The distance its pose was last placed at by its step (what the next trigger pass tests);
  // distanceTravelled is one step on from it while it runs.
  float placedDistance() const { return _placed; }

  void DeclareFields(Platform::FieldVisitor& fields) override;

 protected:
  // Puts the animator's object back to the farmer's origin.
  void OnDisable() override;

 private:
  bool _isRun = false;  // advances along the path only while true
  float _placed = 0;    // see placedDistance()
};

extern template void Truck::UpdateBatched<Farmer>(Platform::UpdateBatch& batch);

}  // namespace Pelmora::Truck

#pragma once
// One camera view: where the camera stands (this object's world pose), its field of view, the
// objects it reveals or hides and the path maxima it sets when it is reached.

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "world/track_path.h"

class CameraPoint : public Pelmora::Platform::Component {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // Degrees of the camera's vertical field of view at this view; 0.
  float fieldOfView = 0;
  // Paths whose current maximum this view sets; empty.
  std::vector<Ref<TrackPath>> pathToChangeMaxTracksCount;
  // The current maximum given to each of those paths; 0.
  int32_t maxTracksCount = 0;
  // Activated, then deactivated, when the view is applied; both hidden when created.
  std::vector<Ref<Pelmora::Platform::GameObject>> objectsToShow;
  std::vector<Ref<Pelmora::Platform::GameObject>> objectsToHide;

  Pelmora::Platform::Vector3 Position() const;
  Pelmora::Platform::Quaternion Rotation() const;
  float FieldOfView() const { return fieldOfView; }
  const std::vector<Ref<Pelmora::Platform::GameObject>>& ObjectsToShow() const { return objectsToShow; }

  // Activates objectsToShow, then deactivates objectsToHide, each in order.
  void ShowObjects();
  // Gives every path of pathToChangeMaxTracksCount the current maximum maxTracksCount.
  void AplyMaxTrucksCount();

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  // Deactivates every object of both lists.
  void Awake() override;
};

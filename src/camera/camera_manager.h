#pragma once
// Owns the main camera and the camera views, one per arena level: replays the saved view when
// the game starts and glides to the next view on every click of the arena upgrade button,
// saving the index reached under "CURRENT_CAMERA_POINT_INDEX".

#include <vector>

#include "camera/camera_point.h"
#include "core/singleton.h"
#include "platform/engine/camera.h"
#include "platform/tasks/task.h"
#include "platform/ui/ui.h"

class CameraManager : public Pelmora::HCPelmoraCore::StaticInstance<CameraManager> {
 public:
  template <class T>
  using Ref = Pelmora::Platform::Ref<T>;

  // The main camera this manager moves; designer-set.
  Ref<Pelmora::Platform::Camera> handledCamera;
  // Snap to view 0 when starting, before the saved index is applied; false.
  bool setCameraToFirstPointOnAwake = false;
  // One view per arena level, in level order; designer-set.
  std::vector<Ref<CameraPoint>> cameraPoints;
  // The arena upgrade button whose clicks advance the view; designer-set.
  Ref<Pelmora::Platform::Button> arenaButton;
  // Seconds of plain frame time an animated move takes; 1.0.
  float moveTime = 1.0f;

  Pelmora::Platform::Camera* MainCamera() const { return handledCamera.Get(); }
  // The view reached; -1 for none.
  int32_t CurrentCameraPointIndex() const { return _currentCameraPointIndex; }

  // The arena button's click listener: glides to the next view (the last one stays the last)
  // and saves the index.
  void SetCameraToNextPoin();
  // Applies a view at once, or glides to it when `animate`.
  void SetCameraToPointByIndex(int32_t index, bool animate);
  // Replays views 0 .. index - 1 (objects, then path maxima), then applies view `index` at once.
  void PathAllPointsToIndex(int32_t index);
  // index + 1, or the last index when that is past the end.
  int32_t GetNextPointIndex(int32_t currentIndex) const;
  // Writes the index and flushes the store.
  void SaveData();
  // The glide: pose and field of view blended over moveTime, the view's objects revealed on
  // arrival, its path maxima set 350 ms of game time later.
  Pelmora::Platform::Task AnimateTranslation(int32_t index);

  void DeclareFields(Pelmora::Platform::FieldVisitor& fields) override;

 protected:
  void Start() override;

 private:
  int32_t _currentCameraPointIndex = -1;
  Pelmora::Platform::Subscription _arenaClicked;  // SetCameraToNextPoin on the arena button
};

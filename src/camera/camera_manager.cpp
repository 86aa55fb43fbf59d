/*
 * Turns a view index into a camera pose, visible objects and path maxima. Start restores the saved
 * index by replaying the earlier views first, because their effects build on each other. After
 * that, each click advances the index, launches a glide and saves. A glide spreads over many
 * frames, so it checks its references again after its waits.
 */
#include "camera/camera_manager.h"

#include "economy/progress.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/time.h"

using namespace Pelmora::Platform;

namespace {
constexpr const char* CURRENT_CAMERA_POINT_INDEX = "CURRENT_CAMERA_POINT_INDEX";
}  // namespace

void CameraManager::Start() {
  _currentCameraPointIndex = -1;
  if (arenaButton) _arenaClicked = arenaButton->onClick.Add<&CameraManager::SetCameraToNextPoin>(this);
  if (!handledCamera || cameraPoints.empty()) return;
  int32_t fallback = -1;
  if (setCameraToFirstPointOnAwake) {
    SetCameraToPointByIndex(0, false);
    _currentCameraPointIndex = 0;
    fallback = 0;
  }
  // The fallback stands in when no index was saved: 0 after the snap to the first view, otherwise
  // -1, which leaves the camera where the scene put it.
  int32_t index = PrefsStore::GetInt(CURRENT_CAMERA_POINT_INDEX, fallback);
  // A saved index past the views (a scene with fewer views than the save) is taken as the last
  // view, one below -1 as none.
  const auto count = static_cast<int32_t>(cameraPoints.size());
  if (index >= count) index = count - 1;
  if (index < -1) index = -1;
  _currentCameraPointIndex = index;
  if (index != -1) PathAllPointsToIndex(index);
}

// With three views, -1 gives 0, 1 gives 2, and 2 stays 2.
int32_t CameraManager::GetNextPointIndex(int32_t currentIndex) const {
  const auto count = static_cast<int32_t>(cameraPoints.size());
  return currentIndex + 1 < count ? currentIndex + 1 : count - 1;
}

// Start subscribes this even without a camera or views, so the check is repeated here. The glide
// is not awaited: the index is saved without waiting for the camera to arrive.
void CameraManager::SetCameraToNextPoin() {
  if (!handledCamera || cameraPoints.empty()) return;
  _currentCameraPointIndex = GetNextPointIndex(_currentCameraPointIndex);
  AnimateTranslation(_currentCameraPointIndex);
  SaveData();
}

void CameraManager::SetCameraToPointByIndex(int32_t index, bool animate) {
  if (index < 0 || index >= static_cast<int32_t>(cameraPoints.size())) return;
  if (animate) {
    AnimateTranslation(index);
    return;
  }
  CameraPoint* point = cameraPoints[static_cast<size_t>(index)].Get();
  Camera* camera = handledCamera.Get();
  if (!point || !camera) return;
  camera->transform()->setPosition(point->Position());
  camera->transform()->setRotation(point->Rotation());
  camera->fieldOfView = point->fieldOfView;
  point->ShowObjects();
  point->AplyMaxTrucksCount();
}

// Ascending order lets a later view have the last word on objects and paths it shares with earlier
// ones. For index 2, views 0 and 1 are replayed without moving the camera, then view 2 is applied
// in full.
void CameraManager::PathAllPointsToIndex(int32_t index) {
  for (int32_t i = 0; i < index && i < static_cast<int32_t>(cameraPoints.size()); ++i) {
    if (CameraPoint* point = cameraPoints[static_cast<size_t>(i)].Get()) {
      point->ShowObjects();
      point->AplyMaxTrucksCount();
    }
  }
  SetCameraToPointByIndex(index, false);
}

void CameraManager::SaveData() {
  PrefsStore::SetInt(CURRENT_CAMERA_POINT_INDEX, _currentCameraPointIndex);
  Progress::Commit();
}

Task CameraManager::AnimateTranslation(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(cameraPoints.size())) co_return;
  Ref<CameraPoint> point = cameraPoints[static_cast<size_t>(index)];
  Ref<Camera> camera = handledCamera;
  if (!point || !camera) co_return;
  Transform* t = camera->transform();
  const Vector3 startPosition = t->position();
  const Quaternion startRotation = t->rotation();
  const float startFov = camera->fieldOfView;
  const Vector3 targetPosition = point->Position();
  const Quaternion targetRotation = point->Rotation();
  const float targetFov = point->fieldOfView;
  float progress = 0;
  while (progress < 1.0f) {
    // A moveTime of zero or less finishes in one step and avoids the division. With moveTime 1.0
    // and frames of 0.25 s, k runs 0.25, 0.5, 0.75, 1, so a field of view going from 60 to 40
    // passes 55, 50 and 45.
    progress = moveTime > 0 ? progress + Time::deltaTime() / moveTime : 1.0f;
    float k = Mathf::Clamp01(progress);
    t->setPosition(Vector3::Lerp(startPosition, targetPosition, k));
    t->setRotation(Quaternion::Lerp(startRotation, targetRotation, k));
    camera->fieldOfView = startFov + (targetFov - startFov) * k;
    co_await NextFrame(destroyCancellationToken());
    // The camera may be destroyed during the wait, so its transform is fetched anew only after
    // this check.
    if (!camera) co_return;
    t = camera->transform();
  }
  t->setPosition(targetPosition);
  t->setRotation(targetRotation);
  camera->fieldOfView = targetFov;
  if (!point) co_return;
  point->ShowObjects();
  co_await Delay(350, DelayType::Scaled, destroyCancellationToken());
  if (point) point->AplyMaxTrucksCount();
}

void CameraManager::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("handledCamera", handledCamera);
  fields("setCameraToFirstPointOnAwake", setCameraToFirstPointOnAwake);
  fields("cameraPoints", cameraPoints);
  fields("arenaButton", arenaButton);
  fields("moveTime", moveTime);
}

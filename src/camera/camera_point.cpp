/*
 * Applies one view's effects on the scene: both object lists start hidden, then one is revealed
 * and the other hidden, while path maxima have a separate call so that a caller can delay them.
 */
#include "camera/camera_point.h"

using namespace Pelmora::Platform;

Vector3 CameraPoint::Position() const { return transform()->position(); }
Quaternion CameraPoint::Rotation() const { return transform()->rotation(); }

// Must run before the view is applied, or it would hide the revealed objects again.
void CameraPoint::Awake() {
  for (auto& go : objectsToShow) {
    if (go) go->SetActive(false);
  }
  for (auto& go : objectsToHide) {
    if (go) go->SetActive(false);
  }
}

void CameraPoint::ShowObjects() {
  for (auto& go : objectsToShow) {
    if (go) go->SetActive(true);
  }
  // Hiding comes second, so an object in both lists ends up inactive.
  for (auto& go : objectsToHide) {
    if (go) go->SetActive(false);
  }
}

void CameraPoint::AplyMaxTrucksCount() {
  for (auto& path : pathToChangeMaxTracksCount) {
    if (path) path->SetMaxTracksCount(maxTracksCount);
  }
}

void CameraPoint::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("fieldOfView", fieldOfView);
  fields("pathToChangeMaxTracksCount", pathToChangeMaxTracksCount);
  fields("maxTracksCount", maxTracksCount);
  fields("objectsToShow", objectsToShow);
  fields("objectsToHide", objectsToHide);
}

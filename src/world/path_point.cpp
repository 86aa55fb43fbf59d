/*
 * Snaps a point onto its spline at creation and keeps the list of units it reacts to, which
 * IsFollower then searches by identity.
 */
#include "world/path_point.h"

#include <algorithm>

#include "platform/engine/transform.h"

using namespace Pelmora::Platform;

void PathPoint::Awake() {
  if (pathSpline) transform()->setPosition(pathSpline->GetClosestPointOnPath(transform()->position()));
}

void PathPoint::AddFollower(Truck* follower) {
  // Dead references go first, even when `follower` turns out to be null or already listed, so
  // destroyed units do not pile up.
  followers.erase(std::remove_if(followers.begin(), followers.end(), [](const Ref<Truck>& t) { return !t; }),
                  followers.end());
  if (!follower || IsFollower(follower)) return;
  followers.emplace_back(follower);
}

bool PathPoint::IsFollower(const Truck* unit) const {
  if (!unit) return false;
  return std::any_of(followers.begin(), followers.end(), [unit](const Ref<Truck>& t) { return t.Get() == unit; });
}

void PathPoint::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("followers", followers);
  fields("pathSpline", pathSpline);
}

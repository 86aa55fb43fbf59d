/*
 * Keeps a path's units in the order added and spaces each new one from the last. Init sets the
 * spacing that AddTrack later uses, so it has to run first. Readers go through Trucks(), which
 * sweeps out destroyed units before handing over the list.
 */
#include "world/track_path.h"

#include <algorithm>

using namespace Pelmora::Platform;

const std::vector<Ref<TrackPath::Truck>>& TrackPath::Trucks() const {
  // A unit destroyed without RemoveTrack (its scene went) no longer counts (looked for only when
  // some object went since the last look).
  if (_deathsSeen != Object::Deaths()) {
    _trucks.erase(std::remove_if(_trucks.begin(), _trucks.end(), [](const Ref<Truck>& t) { return !t; }),
                  _trucks.end());
    _deathsSeen = Object::Deaths();
  }
  return _trucks;
}

void TrackPath::Init() {
  _trucks.clear();
  // A length of 100 with a capacity of 4 gives a spacing of 25. The guard avoids dividing by zero
  // and leaves the spacing as it was.
  if (maxTracksCount >= 1 && path) _spawnSaveDistance = path->length() / static_cast<float>(maxTracksCount);
  _currentMaxTrack = startMaxTracksCount;
}

void TrackPath::AddTrack(Truck* track, float traveledDistance, bool changePathSplineImidiately) {
  if (!track || IscontainsTrack(track)) return;
  for (auto& point : pathPoints) {
    if (point) point->AddFollower(track);
  }
  track->SetNewPathSpline(path.Get(), changePathSplineImidiately);
  const auto& trucks = Trucks();
  if (trucks.empty()) {
    track->SetDistanceTravelled(traveledDistance);
  } else {
    const Truck* last = trucks.back().Get();
    // With the last unit at 30 and a spacing of 25, the new one starts at 55; traveledDistance is
    // not used here.
    track->SetDistanceTravelled(_spawnSaveDistance + last->distanceTravelled, last->lapsDistance());
  }
  track->SetNextStep();
  // Appended only after placement, so that `last` above is the previous unit and not this one.
  _trucks.emplace_back(track);
  OnTracksCountChange.Raise();
}

void TrackPath::RemoveTrack(Truck* track) {
  auto it = std::find_if(_trucks.begin(), _trucks.end(), [track](const Ref<Truck>& t) { return t.Get() == track; });
  if (it != _trucks.end()) _trucks.erase(it);
  OnTracksCountChange.Raise();
}

bool TrackPath::IscontainsTrack(const Truck* track) const {
  const auto& trucks = Trucks();
  return std::any_of(trucks.begin(), trucks.end(), [track](const Ref<Truck>& t) { return t.Get() == track; });
}

void TrackPath::SetMaxTracksCount(int32_t count) {
  _currentMaxTrack = count;
  OnTracksCountChange.Raise();
}

void TrackPath::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("path", path);
  fields("startMaxTracksCount", startMaxTracksCount);
  fields("maxTracksCount", maxTracksCount);
  fields("pathPoints", pathPoints);
}

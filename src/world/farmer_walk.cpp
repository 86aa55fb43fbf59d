#include "world/farmer_walk.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "world/float_steps.h"
#include "world/path_course.h"
#include "world/track_path.h"

namespace Pelmora::Away {

using namespace Platform;

namespace {

const std::vector<FarmerVolume>& VolumesOf(const TrackPath& track, float radius, FarmerVolumeCache& cache) {
  if (const std::vector<FarmerVolume>* kept = cache.Find(track, radius)) return *kept;
  std::vector<FarmerVolume> volumes;
  for (PointVolume& p : PointVolumesOf(track, radius, [](const PathPoint&, const Collider&) { return true; })) {
    volumes.push_back({p.collider, Physics::RegistrationOf(*p.collider), std::move(p.in)});
  }
  return cache.Keep(track, radius, std::move(volumes));
}

}  // namespace

FarmerWalk::FarmerWalk(const std::vector<PathesData*>& sets, FarmerVolumeCache& cache) {
  for (PathesData* set : sets) {
    if (!set) continue;
    for (const auto& trackRef : set->TrackPathes()) {
      const TrackPath* track = trackRef.Get();
      if (!track || !track->Path()) continue;
      for (const auto& unitRef : track->Trucks()) {
        auto* farmer = dynamic_cast<Truck::Farmer*>(unitRef.Get());
        if (!farmer || farmer->pathSpline.Get() != track->Path()) continue;
        Walker w;
        w.farmer = Ref<Truck::Farmer>(farmer);
        auto* body = farmer->gameObject()->GetComponent<SphereCollider>();
        w.body = body;
        w.volumes = &VolumesOf(*track, body ? body->worldRadius() : 0.0f, cache);
        w.lap = track->Path()->length();
        w.active = farmer->gameObject()->activeInHierarchy() && farmer->enabled();
        w.distance = farmer->distanceTravelled;
        w.laps = farmer->lapsDistance();
        w.placed = farmer->placedDistance();
        if (w.placed >= w.lap && w.lap > 0) w.placed = std::fmod(w.placed, w.lap);
        w.placedLaps = w.placed <= w.distance ? w.laps : w.laps - w.lap;
        w.inside.assign(w.volumes->size(), 0);
        for (size_t v = 0; v < w.volumes->size() && body; ++v) {
          w.inside[v] = Physics::Overlapping(*(*w.volumes)[v].collider, *body) ? 1 : 0;
        }
        _walkers.push_back(std::move(w));
      }
    }
  }
}

void FarmerWalk::Put(Walker& w) {
  Truck::Farmer* farmer = w.farmer.Get();
  if (!farmer) return;
  // Its step from where its pose stands, as the frame ran it: the pose placed there, the
  // distance one step on.
  farmer->SetDistanceTravelled(w.placed, w.placedLaps);
  farmer->SetNextStep();
  farmer->SetDistanceTravelled(w.distance, w.laps);
}

void FarmerWalk::Triggers() {
  _events.clear();
  for (size_t i = 0; i < _walkers.size(); ++i) {
    Walker& w = _walkers[i];
    if (!w.active || !w.body) continue;
    const double p = w.placed;
    if (p >= w.lo && p < w.hi) continue;
    w.lo = -HUGE_VAL;
    w.hi = HUGE_VAL;
    for (size_t v = 0; v < w.volumes->size(); ++v) {
      const FarmerVolume& volume = (*w.volumes)[v];
      for (const auto& [enter, exit] : volume.in) {
        for (const double edge : {enter, exit}) {
          if (edge <= p) {
            w.lo = std::max(w.lo, edge);
          } else {
            w.hi = std::min(w.hi, edge);
          }
        }
      }
      const bool now = Inside(p, volume);
      if (now == static_cast<bool>(w.inside[v])) continue;
      w.inside[v] = now ? 1 : 0;
      _events.push_back({volume.order, Physics::RegistrationOf(*w.body), i, v, now});
    }
  }
  if (_events.empty()) return;
  // As the pass: the records first, then the exits, then the enters, each by volume and body.
  std::sort(_events.begin(), _events.end(), [](const Event& a, const Event& b) {
    if (a.enter != b.enter) return !a.enter;
    return a.volume != b.volume ? a.volume < b.volume : a.body < b.body;
  });
  for (const Event& e : _events) {
    Walker& w = _walkers[e.walker];
    Physics::SetOverlapping(*(*w.volumes)[e.index].collider, *w.body, e.enter);
  }
  for (const Event& e : _events) {
    Walker& w = _walkers[e.walker];
    if (!w.farmer || !w.active) continue;
    Put(w);
    Physics::SendTrigger(*(*w.volumes)[e.index].collider, *w.body, e.enter);
    // A volume may hide it (it stops) or change its speed (read at its next step).
    if (!(w.farmer->gameObject()->activeInHierarchy() && w.farmer->enabled())) {
      w.active = false;
      std::fill(w.inside.begin(), w.inside.end(), 0);
      w.lo = 1;
      w.hi = 0;
    }
  }
}

void FarmerWalk::Steps(float step) {
  for (Walker& w : _walkers) {
    if (!w.active) continue;
    Truck::Farmer* farmer = w.farmer.Get();
    if (!farmer) {
      w.active = false;
      continue;
    }
    w.placed = w.distance;
    w.placedLaps = w.laps;
    if (!farmer->isRunning()) continue;
    w.distance += farmer->speed * step;
    if (w.distance >= w.lap && w.lap > 0) {
      const float within = std::fmod(w.distance, w.lap);
      w.laps += static_cast<double>(w.distance) - static_cast<double>(within);
      w.distance = within;
    }
  }
}

int64_t FarmerWalk::QuietFrames(float step, int64_t limit) const {
  int64_t frames = limit;
  for (const Walker& w : _walkers) {
    if (!w.active) continue;
    const Truck::Farmer* farmer = w.farmer.Get();
    if (!farmer) return 0;
    // The places the passes see: its pose's, then its distance's, then one step on each frame.
    auto tested = [&w](double p) { return !w.body || (p >= w.lo && p < w.hi); };
    if (!tested(w.placed)) return 0;
    if (!farmer->isRunning()) {
      if (!tested(w.distance)) return 0;
      continue;
    }
    const float s = farmer->speed * step;
    const double edge = w.body ? w.hi : HUGE_VAL;
    frames = std::min(frames, EvenRun(w.distance, w.placed, s, w.lap, edge, frames));
    if (frames < 2) return 0;
  }
  return frames;
}

void FarmerWalk::QuietSteps(float step, int64_t frames) {
  for (Walker& w : _walkers) {
    if (!w.active) continue;
    const Truck::Farmer* farmer = w.farmer.Get();
    w.placedLaps = w.laps;
    if (!farmer->isRunning()) {
      w.placed = w.distance;
      continue;
    }
    TakeEvenRun(w.placed, w.distance, farmer->speed * step, frames);
  }
}

void FarmerWalk::Sync() {
  for (Walker& w : _walkers) {
    if (w.active) continue;
    Truck::Farmer* farmer = w.farmer.Get();
    if (!farmer || !(farmer->gameObject()->activeInHierarchy() && farmer->enabled())) continue;
    // Shown again: it runs on from the distance it took, its pose still where it hid.
    w.active = true;
    w.distance = farmer->distanceTravelled;
    w.laps = farmer->lapsDistance();
    w.placed = farmer->placedDistance();
    w.placedLaps = w.laps;
    std::fill(w.inside.begin(), w.inside.end(), 0);
    w.lo = 1;
    w.hi = 0;
  }
}

void FarmerWalk::Finish() {
  for (Walker& w : _walkers) {
    if (w.active) Put(w);
  }
}

}  // namespace Pelmora::Away

/*
 * Moves farmers by arithmetic on copied places and touches the scene only when a volume is entered
 * or left and at the end. The constructor copies each farmer's place into a walker; a frame is
 * then Triggers, which tests the places last put, followed by Steps. To jump over frames,
 * QuietFrames tells how many pass without a trigger event and QuietSteps adds them to the pending
 * count of the active walkers. Settle works that debt off whenever a true place is needed, and
 * Finish writes the places back to the farmers.
 */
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
        w.at.distance = farmer->distanceTravelled;
        w.at.laps = farmer->lapsDistance();
        w.at.placed = farmer->placedDistance();
        if (w.at.placed >= w.lap && w.lap > 0) w.at.placed = std::fmod(w.at.placed, w.lap);
        // A pose ahead of the distance means the last step went over the lap's end, so the pose
        // belongs to the lap before. With a lap of 100, laps 300, pose 99 and distance 1,
        // placedLaps is 200.
        w.at.placedLaps = w.at.placed <= w.at.distance ? w.at.laps : w.at.laps - w.lap;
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
  farmer->SetDistanceTravelled(w.at.placed, w.at.placedLaps);
  farmer->SetNextStep();
  // SetNextStep has advanced a running farmer by the current frame's time; this puts the walk's
  // own distance back over it.
  farmer->SetDistanceTravelled(w.at.distance, w.at.laps);
}

void FarmerWalk::Triggers() {
  _events.clear();
  for (size_t i = 0; i < _walkers.size(); ++i) {
    Walker& w = _walkers[i];
    if (!w.active || !w.body) continue;
    if (w.pending < w.ahead) continue;  // a pass its walk found quiet
    Settle(w);
    const double p = w.at.placed;
    // Between two neighbouring volume edges no overlap can change, so the volumes are tested only
    // once the pose leaves [lo, hi).
    if (p >= w.at.lo && p < w.at.hi) continue;
    StretchAround(w, p, w.at.lo, w.at.hi);
    for (size_t v = 0; v < w.volumes->size(); ++v) {
      const FarmerVolume& volume = (*w.volumes)[v];
      const bool now = Inside(p, volume);
      if (now == static_cast<bool>(w.inside[v])) continue;
      w.inside[v] = now ? 1 : 0;
      // The event may change the farmer's speed or hide it, so the frames counted ahead no longer
      // hold.
      w.ahead = -1;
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
    // An earlier event of this same pass may have stopped the walker; its remaining events are
    // then dropped.
    if (!w.farmer || !w.active) continue;
    Put(w);
    Physics::SendTrigger(*(*w.volumes)[e.index].collider, *w.body, e.enter);
    // A volume may hide it (it stops) or change its speed (read at its next step).
    if (!(w.farmer->gameObject()->activeInHierarchy() && w.farmer->enabled())) {
      w.active = false;
      std::fill(w.inside.begin(), w.inside.end(), 0);
      // With lo above hi no place lies in the stretch, which forces a fresh test of the volumes at
      // the next pass.
      w.at.lo = 1;
      w.at.hi = 0;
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
    // A frame its walk counted is one more of those.
    if (Counted(w, step)) {
      ++w.pending;
      continue;
    }
    Settle(w);
    w.ahead = -1;
    w.at.placedLaps = w.at.laps;
    if (!farmer->isRunning()) {
      w.at.placed = w.at.distance;
      continue;
    }
    TakeStep(w.at.placed, w.at.distance, w.at.laps, farmer->speed * step, w.lap);
  }
}

// Finds the nearest edges around p, one at p itself counting as below it, as the stretches are
// half-open. With edges 10, 20 and 50, p = 20 gives [20, 50); without volumes the stretch is
// unbounded.
void FarmerWalk::StretchAround(const Walker& w, double p, double& lo, double& hi) {
  lo = -HUGE_VAL;
  hi = HUGE_VAL;
  for (const FarmerVolume& volume : *w.volumes) {
    for (const auto& [enter, exit] : volume.in) {
      for (const double edge : {enter, exit}) {
        if (edge <= p) {
          lo = std::max(lo, edge);
        } else {
          hi = std::min(hi, edge);
        }
      }
    }
  }
}

bool FarmerWalk::HoldsAt(const Walker& w, double p) {
  for (size_t v = 0; v < w.volumes->size(); ++v) {
    if (Inside(p, (*w.volumes)[v]) != static_cast<bool>(w.inside[v])) return false;
  }
  return true;
}

// Carries `at` on by up to `frames` frames and returns how many it took. It stops before the frame
// whose pass would find an overlap different from w.inside, leaving that frame to Triggers.
int64_t FarmerWalk::Walk(const Walker& w, Place& at, float s, bool running, int64_t frames) {
  auto tested = [&w, &at] { return !w.body || (at.placed >= at.lo && at.placed < at.hi); };
  int64_t k = 0;
  while (k < frames) {
    // The pass of frame k + 1 tests the place its pose stands at.
    if (!tested()) {
      if (!HoldsAt(w, at.placed)) return k;
      StretchAround(w, at.placed, at.lo, at.hi);
    }
    if (!running) {
      // It stands: its pose comes to its distance and stays there.
      at.placed = at.distance;
      at.placedLaps = at.laps;
      ++k;
      // The first frame may still move the pose up to the distance. If that leaves the stretch,
      // the loop tests the new place; otherwise nothing changes any more and all frames are quiet.
      if (!tested()) continue;
      return frames;
    }
    const double edge = w.body ? at.hi : HUGE_VAL;
    // A run of at least two frames is taken in one go. TakeEvenRun is not given the laps, so a
    // step over the lap's end has to go through TakeStep below.
    if (const int64_t m = EvenRun(at.distance, at.placed, s, w.lap, edge, frames - k, false); m >= 2) {
      at.placedLaps = at.laps;
      TakeEvenRun(at.placed, at.distance, s, m);
      k += m;
      continue;
    }
    // A step of its own, as Steps takes it.
    at.placedLaps = at.laps;
    TakeStep(at.placed, at.distance, at.laps, s, w.lap);
    ++k;
  }
  return k;
}

// Brings `at` up to date with the frames counted but not yet taken. With ahead 50 and pending 20,
// it replays 20 frames at the speed the count was made with, leaving ahead 30 and `end` still
// valid; with pending 50 it takes `end` directly.
void FarmerWalk::Settle(Walker& w) {
  if (w.pending == 0) return;
  if (w.pending == w.ahead) {
    w.at = w.end;
  } else {
    Walk(w, w.at, w.aheadSpeed * w.aheadStep, w.aheadRunning, w.pending);
  }
  w.ahead -= w.pending;
  w.pending = 0;
}

bool FarmerWalk::Counted(const Walker& w, float step) {
  const Truck::Farmer* farmer = w.farmer.Get();
  return w.pending < w.ahead && w.aheadStep == step && w.aheadSpeed == farmer->speed &&
         w.aheadRunning == farmer->isRunning();
}

int64_t FarmerWalk::QuietFrames(float step, int64_t limit, int64_t horizon) {
  int64_t frames = limit;
  horizon = std::max(horizon, limit);
  for (Walker& w : _walkers) {
    if (!w.active) continue;
    const Truck::Farmer* farmer = w.farmer.Get();
    if (!farmer) return 0;
    // A capped count ended at the horizon, not at a volume, so it is walked again once too little
    // is left. With limit 60 and horizon 600, that happens when 570 frames are pending and 30
    // remain. An uncapped count stands, since an event really is due at its end.
    if (!Counted(w, step) || (w.capped && w.ahead - w.pending < frames)) {
      Settle(w);
      w.end = w.at;
      w.ahead = Walk(w, w.end, farmer->speed * step, farmer->isRunning(), horizon);
      w.capped = w.ahead == horizon;
      w.aheadStep = step;
      w.aheadSpeed = farmer->speed;
      w.aheadRunning = farmer->isRunning();
    }
    frames = std::min(frames, w.ahead - w.pending);
    if (frames < 2) return 0;
  }
  return frames;
}

// Moves nothing yet. `frames` must not exceed what QuietFrames has just returned, or the walkers
// would be counted past a trigger event.
void FarmerWalk::QuietSteps(int64_t frames) {
  for (Walker& w : _walkers) {
    if (w.active) w.pending += frames;
  }
}

void FarmerWalk::Sync() {
  for (Walker& w : _walkers) {
    if (w.active) continue;
    Truck::Farmer* farmer = w.farmer.Get();
    if (!farmer || !(farmer->gameObject()->activeInHierarchy() && farmer->enabled())) continue;
    // Shown again: it runs on from the distance it took, its pose still where it hid.
    w.active = true;
    w.at.distance = farmer->distanceTravelled;
    w.at.laps = farmer->lapsDistance();
    w.at.placed = farmer->placedDistance();
    w.at.placedLaps = w.at.laps;
    // Starts with no overlaps held, so the next Triggers reports an enter for each volume the
    // farmer stands in.
    std::fill(w.inside.begin(), w.inside.end(), 0);
    w.at.lo = 1;
    w.at.hi = 0;
    w.ahead = -1;
    w.pending = 0;
  }
}

void FarmerWalk::Finish() {
  for (Walker& w : _walkers) {
    // Frames still pending exist only as a count, so they must be worked off before Put reads the
    // place.
    Settle(w);
    if (w.active) Put(w);
  }
}

}  // namespace Pelmora::Away

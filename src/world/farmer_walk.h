#pragma once
// The farmers of a village walked frame by frame without the rest of the frame, for a
// simulation that jumps over frames with the income model (sim --fast): their steps, their
// meetings with the volumes of their paths (hide points, speed zones) told to those volumes as
// the trigger pass tells them, so that every hiding draws its random time on the frame it
// would. The game's random draws then come in the order the frames make them, and a dragon
// bought after the jump starts where it would have.
//
// A frame of the walk: the trigger pass for the farmers (call Triggers), their steps (Steps),
// then the frame's task continuations, which the caller runs (a hidden farmer comes back in
// one), then Sync. Finish puts them where the walk left them.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "world/farmer.h"
#include "world/pathes_data.h"
#include "world/volume_cache.h"

namespace Pelmora::Away {

// A volume of a farmer path as a farmer of one size meets it.
struct FarmerVolume {
  Platform::Collider* collider = nullptr;
  uint64_t order = 0;                         // the pass's order of its events
  std::vector<std::pair<double, double>> in;  // stretches [enter, exit) of the path; exit < enter over its end
};
// The volumes of farmer paths, by path and farmer radius, kept between walks (paths do not move).
struct FarmerVolumeCache : VolumeCache<FarmerVolume> {};

class FarmerWalk {
 public:
  // The farmers on the paths of `sets`, the volumes of their paths from `cache`.
  FarmerWalk(const std::vector<PathesData*>& sets, FarmerVolumeCache& cache);
  FarmerWalk(const FarmerWalk&) = delete;
  FarmerWalk& operator=(const FarmerWalk&) = delete;

  void Triggers();
  // `step` is the frame's speed factor x frame time, as the units' step reads it.
  void Steps(float step);
  void Sync();
  void Finish();
  // Frames from now, up to `limit`, in which no farmer's pass changes the volumes it stands in
  // (0 when a frame must be run first). Each farmer is walked on by itself, step by float step,
  // as far as its own next such pass, no further than `horizon` frames: what it finds is kept,
  // and the frames it counted pass without walking it again while its speed and running stay as
  // they were. `step` as for Steps.
  int64_t QuietFrames(float step, int64_t limit, int64_t horizon);
  // `frames` such frames at once: their Steps, with passes that change nothing between them.
  void QuietSteps(int64_t frames);

 private:
  // Where a farmer stands along its path, as the passes and steps see it.
  struct Place {
    float placed = 0;  // where its pose stands
    double placedLaps = 0;
    float distance = 0;  // its distance travelled within the lap
    double laps = 0;
    // The stretch between two volume edges the overlaps held are those of: a place in it needs
    // no test (empty until a place was tested, and again after the overlaps were cleared).
    double lo = 1, hi = 0;
  };
  struct Walker {
    Platform::Ref<Truck::Farmer> farmer;
    Platform::Collider* body = nullptr;
    const std::vector<FarmerVolume>* volumes = nullptr;
    std::vector<char> inside;  // by volume: the overlap the pass holds
    float lap = 0;             // the path's length
    bool active = false;
    // Its place `pending` frames ago: the frames since are ones its walk counted quiet, not walked
    // yet (Settle walks it on).
    Place at;
    int64_t pending = 0;
    // Quiet frames from `at` as QuietFrames found them (-1: not known), `end` where they leave it,
    // `capped` when its walk stopped at the horizon rather than at a pass that changes something,
    // for the speed, step and running it had then.
    int64_t ahead = -1;
    Place end;
    bool capped = false, aheadRunning = false;
    float aheadSpeed = 0, aheadStep = 0;
  };
  // Its walk from `at` over up to `frames` frames, adding `s` a step while `running`, stopping
  // before the first pass that would change the volumes it stands in; returns the frames walked.
  // The passes between change nothing (a place past the stretch's edges but in the same volumes
  // moves the stretch).
  static int64_t Walk(const Walker& w, Place& at, float s, bool running, int64_t frames);
  // Walks it over its pending frames, at the speed they were counted at.
  static void Settle(Walker& w);
  // Whether its next frame is one its walk counted quiet, at `step` and its speed as they are.
  static bool Counted(const Walker& w, float step);
  // The stretch between two volume edges around `p`.
  static void StretchAround(const Walker& w, double p, double& lo, double& hi);
  // Whether the volumes `p` lies in are those it holds.
  static bool HoldsAt(const Walker& w, double p);
  // Its pose at `placed` and its distance at `distance` in the scene object.
  static void Put(Walker& w);
  std::vector<Walker> _walkers;
  struct Event {
    uint64_t volume, body;
    size_t walker, index;
    bool enter;
  };
  std::vector<Event> _events;
};

}  // namespace Pelmora::Away

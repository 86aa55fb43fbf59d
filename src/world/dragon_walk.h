#pragma once
// The dragons of a path set moved over frames exactly as the frames move them, without running
// the frames, for a simulation that jumps over them (sim --fast).
//
// A frame does three things to a dragon: the trigger pass tests the place its pose was put at in
// the frame before (a money point's volume entered pays, a speed zone entered or left changes its
// speed), then its step puts its pose at its distance and adds speed x speed factor x frame time
// to that distance in float, then takes a whole lap off. The walk does the same, but it does not
// add step after step where nothing can happen: within one binade of the float distance every
// step adds the same amount (the float sum's rounding depends on the grid of that binade alone),
// so the frames until the next volume's edge, the binade's end or the lap's end are counted in
// one go. What it finds is then the frames' own: the same frame for every payment and every
// change of speed, whatever the length of the stretch, and about a dozen explicit frames per lap.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/object.h"
#include "platform/physics/collider.h"
#include "world/away_income.h"
#include "world/dragon.h"
#include "world/pathes_data.h"
#include "world/volume_cache.h"

class AddMoneyPoint;
class TrackPath;
class PathSpeedByTime;

namespace Pelmora::Away {

// A volume of a dragon path as a dragon of one size meets it.
struct DragonVolume {
  Platform::Collider* collider = nullptr;
  uint64_t order = 0;                         // the pass's order of its events
  std::vector<std::pair<double, double>> in;  // stretches [enter, exit); exit < enter over the path's end
  bool money = false;                         // a money point (else a zone, or a volume that does nothing to it)
  AddMoneyPoint* point = nullptr;             // that money point
  PathSpeedByTime* zone = nullptr;
};
// Every stretch's enter and exit of a path's volumes and the lap's length, sorted, and for up to
// 64 volumes the volumes that hold the places between two of them (by the count of edges at or
// before the place: holds[0] before the first edge).
struct DragonEdges {
  std::vector<double> at;
  std::vector<uint64_t> holds;
};
// A dragon's flight to its path as its steps fly it, frame by frame, and what the passes find
// of it on the way. Frame j (1 the first) of the flight tests its pose at `locals[j - 1]`, then its
// step moves it to `locals[j]`; the step of frame `frames` lands it, the pass of frame
// `frames` + 1 tests where it landed and that frame's step puts it on its path.
struct DragonFlight {
  Platform::Vector3 target;  // the point it flies to
  float seconds = 0;         // the frames' speed factor x frame time
  // Its local position (its transform's) before each step; the last where it lands.
  std::vector<Platform::Vector3> locals;
  int64_t frames = 0;
  float landed = 0;  // the distance along its path it takes on landing
  // The volumes it may meet (near its flight), for each its place among the volumes of its path
  // the walk knows (-1: another volume) and what it is to it (a money point of a path it left
  // still pays it).
  std::vector<Platform::Ref<Platform::Collider>> volumes;
  std::vector<int> onPath;
  std::vector<DragonVolume> kinds;
  std::vector<char> held;  // the overlaps the pass held before frame 1
  struct Event {
    int64_t frame;
    uint32_t volume;  // in `volumes`
    bool enter;
  };
  std::vector<Event> events;  // by frame, the exits of a frame before its enters
  // The frames whose passes the walk does not take, in order: those entering an alarm or a money
  // point whose first payment is ahead, entering or leaving a speed zone it follows, and, when it
  // lands in a volume of no path of its own, the first pass on its path (the walk of the path
  // knows only the path's volumes).
  std::vector<int64_t> unwalked;
  // The overlaps of `volumes` after the passes of the first `flown` frames.
  std::vector<char> HeldAfter(int64_t flown) const;
};

// The volumes of dragon paths, by path and dragon radius, kept between walks (paths do not move).
struct DragonVolumeCache : VolumeCache<DragonVolume> {
  std::unordered_map<const std::vector<DragonVolume>*, DragonEdges> edges;  // by kept volumes
  std::unordered_map<const Truck::Dragon*, std::shared_ptr<const DragonFlight>> flights;  // the last of each
};

class PaymentPlans;

class DragonWalk {
 public:
  // The dragons that follow the paths of `set` as they stand, each paid `incomes` of its tier
  // at a money point.
  DragonWalk(const PathesData& set, DragonVolumeCache& cache, const TierIncomes& incomes);

  // The payments of the next `frames` frames at the speed factor `factor` (frame time
  // `frameSeconds`), by frame: `at[i]` the frames from now to the one whose pass pays (1 the
  // next frame), `money[i]` the money paid up to and with it. The scene is left as it is.
  void Plan(int64_t frames, float factor, float frameSeconds, std::vector<int64_t>& at,
            std::vector<double>& money) const;
  // The same into plans kept in `kept` (frame `now` the frame just played, counted on from one
  // plan to the next), read by kept.PaidBy: each dragon that stands where its kept plan has it
  // at `now` goes on from that plan, walked further where it falls short; the others are walked
  // from where they stand.
  void Plan(PaymentPlans& kept, int64_t now, int64_t frames, float factor, float frameSeconds) const;
  // The dragons moved `frames` frames on in the scene (distance, pose, speed, the records of
  // the volumes they stand in, a zone's speed given back); returns the money those frames pay.
  double Apply(int64_t frames, float factor, float frameSeconds);
  // Whether a walk made now of the dragons of `set` would be this one: the same dragons in the
  // same order, each standing, moving and paid as its unit has it (the overlaps its unit holds
  // being the ones its walk told the physics).
  bool Holds(const PathesData& set, const DragonVolumeCache& cache, const TierIncomes& incomes) const;

  size_t size() const { return _units.size(); }
  // How a walk made now takes `dragon`, flying to the path of `track` (or landed, its step onto
  // the path to come): frame by frame as its steps fly it, its flight known from where it stands
  // (kept in `cache`, worked out when it is not). The frames from now a walk may take it over
  // (the passes before the first it does not take; INT64_MAX for all), and `toPath`, the frames
  // until its step puts it on its path; -1 when its flight is not known.
  static int64_t FlightWalkable(const TrackPath& track, const Truck::Dragon& dragon, DragonVolumeCache& cache,
                                int64_t& toPath);

  struct Unit {
    Platform::Ref<Truck::Dragon> dragon;
    Platform::Collider* body = nullptr;
    const std::vector<DragonVolume>* volumes = nullptr;
    const DragonEdges* edges = nullptr;
    float lap = 0;
    float placed = 0, distance = 0, speed = 0;
    float base = 0;  // the speed a zone gives back
    double laps = 0;
    double income = 0;
    std::vector<char> inside;  // by volume: the overlap the pass holds
    // Frames until its step puts it on its path: a dragon flying to it lands in the last but one
    // and stands at `distance` (laps 0), its pose where it landed; 0 for one on its path. Its
    // flight (whose last `waits` frames are to come) tells the passes on the way.
    int64_t waits = 0;
    std::shared_ptr<const DragonFlight> flight;
  };

 private:
  std::vector<Unit> _units;
};

// The payments of each dragon planned ahead by DragonWalk::Plan, kept from one plan to the next.
// Planning the whole village afresh after every purchase walked every dragon again over the
// same frames; a dragon's plan depends on nothing but where it stands, its path and the speed
// factor, so a dragon found at `now` exactly where its kept plan puts it (place, distance,
// speed, the speed a zone gives back, its overlaps) keeps it, and only new dragons, or dragons
// moved otherwise (merged, sped up, another factor), are walked from where they stand.
class PaymentPlans {
 public:
  size_t size() const { return _plans.size(); }
  // The money the dragons pay from the frame after the last plan's `now` up to and with `frame`
  // (no further than that plan's frames).
  double PaidBy(int64_t frame) const;
  // The first frame by which they have paid `amount`, no later than `last`; -1 when none is.
  int64_t Reaching(double amount, int64_t last) const;
  // The plans walked on to reach at least `until` (frame time `frameSeconds`), for dragons that
  // have gone on as planned since the last plan.
  void WalkOn(int64_t until, float frameSeconds);

 private:
  friend class DragonWalk;
  // A unit's state after a frame: the scalars of a DragonWalk::Unit, its overlaps as bits.
  struct Mark {
    int64_t frame = 0;  // the frame (counted as `now` is) after which it stands so
    float placed = 0, distance = 0, speed = 0, base = 0;
    double laps = 0;
    uint64_t inside = 0;
    int64_t waits = 0;
  };
  struct Kept {
    const std::vector<DragonVolume>* volumes = nullptr;
    float factor = 0;
    DragonWalk::Unit tail;      // the unit at the end of what was walked
    std::vector<Mark> marks;    // the unit every so many frames, the first at or before `now`
    std::vector<int64_t> pays;  // the frames whose pass pays, in order
    size_t firstPay = 0;        // the pays before this one are past
    double income = 0;          // a payment's money
    uint64_t used = 0;          // the plan that used it last
  };
  static Mark MarkOf(const DragonWalk::Unit& u, int64_t frame);
  static void WalkOn(Kept& k, int64_t until, float frameSeconds);
  std::unordered_map<const Truck::Dragon*, Kept> _plans;
  uint64_t _plan = 0;
  int64_t _now = 0;  // of the last plan
};

}  // namespace Pelmora::Away

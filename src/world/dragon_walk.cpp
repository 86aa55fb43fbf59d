#include "world/dragon_walk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "effects/global_speed_controller.h"
#include "platform/engine/game_object.h"
#include "world/add_money_point.h"
#include "world/farmer_state_changer.h"
#include "world/float_steps.h"
#include "world/path_course.h"
#include "world/path_point.h"
#include "world/path_speed_by_time.h"
#include "world/track_path.h"

namespace Pelmora::Away {

using namespace Platform;

namespace {

const std::vector<DragonVolume>& VolumesOf(const TrackPath& track, float radius, DragonVolumeCache& cache) {
  if (const std::vector<DragonVolume>* kept = cache.Find(track, radius)) return *kept;
  std::vector<DragonVolume> volumes;
  // The trigger volumes the pass tells a dragon of.
  auto triggers = [](const PathPoint& point, const Collider& collider) {
    return point.gameObject()->activeInHierarchy() && collider.isTrigger && collider.enabled();
  };
  for (PointVolume& p : PointVolumesOf(track, radius, triggers)) {
    DragonVolume v;
    v.collider = p.collider;
    v.order = Physics::RegistrationOf(*p.collider);
    v.point = dynamic_cast<AddMoneyPoint*>(p.point);
    v.money = v.point != nullptr;
    v.zone = dynamic_cast<PathSpeedByTime*>(p.point);
    v.in = std::move(p.in);
    volumes.push_back(std::move(v));
  }
  // The pass tells of them by volume.
  std::sort(volumes.begin(), volumes.end(),
            [](const DragonVolume& a, const DragonVolume& b) { return a.order < b.order; });
  return cache.Keep(track, radius, std::move(volumes));
}

// A unit's overlaps as bits, by volume (of its first 64 volumes).
uint64_t BitsOf(const std::vector<char>& inside) {
  uint64_t bits = 0;
  for (size_t v = 0; v < inside.size() && v < 64; ++v) bits |= static_cast<uint64_t>(inside[v] != 0) << v;
  return bits;
}

// A flight comes no nearer than this (world units, beyond the dragon's body) to a volume it is
// not tested against at every frame: room for the rounding of its steps and of the bounds.
constexpr float kFlightMargin = 0.5f;
// A flight a walk takes lands within this many frames (a longer one is played).
constexpr int64_t kLongestFlight = 60 * 60;

// Where `dragon` stands in `flight` (the steps it has taken; the flight's frames when it landed,
// its step onto the path to come), or -1 when the flight is not its own now.
int64_t FlightIndexOf(const DragonFlight& flight, const Truck::Dragon& dragon) {
  if (!(flight.target == dragon.startPosition())) return -1;
  const Vector3 local = dragon.transform()->localPosition();
  if (dragon.landing()) {
    return flight.locals.back() == local && dragon.distanceTravelled == flight.landed && dragon.lapsDistance() == 0
               ? flight.frames
               : -1;
  }
  if (!dragon.isChangingPathSpline() || flight.seconds != GlobalSpeedController::ModifiedDeltaTime()) return -1;
  for (size_t i = 0; i + 1 < flight.locals.size(); ++i) {
    if (flight.locals[i] == local) return static_cast<int64_t>(i);
  }
  return -1;
}

// The flight of `dragon` from where it stands to the path of `track`; null when it does not land
// within the longest flight walked or the pass's verdicts cannot be known now.
std::shared_ptr<const DragonFlight> FlightOf(const TrackPath& track, const Truck::Dragon& dragon,
                                             const SphereCollider& body, DragonVolumeCache& cache) {
  auto f = std::make_shared<DragonFlight>();
  f->target = dragon.startPosition();
  f->seconds = GlobalSpeedController::ModifiedDeltaTime();
  f->locals = dragon.FlightLocals(dragon.FlightStep(f->seconds), kLongestFlight);
  if (f->locals.size() < 2) return nullptr;
  f->frames = static_cast<int64_t>(f->locals.size()) - 1;
  // Its body's centre is its position (the caller makes sure of it).
  const Transform* parent = dragon.transform()->parent();
  std::vector<Vector3> centers;
  centers.reserve(f->locals.size());
  for (const Vector3& local : f->locals) centers.push_back(parent ? parent->TransformPoint(local) : local);
  f->landed = track.Path()->GetClosestDistanceAlongPath(centers.back());
  const float radius = body.worldRadius();
  std::vector<Collider*> near;
  Physics::VolumesNear(centers.front(), f->target, radius + kFlightMargin, near);
  std::vector<uint64_t> overlaps;
  if (!Physics::WouldOverlap(near, centers, radius, overlaps)) return nullptr;
  f->volumes.assign(near.begin(), near.end());
  // What each volume is to it: one of its path the walk knows, a money point of a path it
  // followed, or one that does nothing to it. Entering an alarm or a money point whose first
  // payment is ahead (it starts the fire), and entering or leaving a speed zone, are not walked.
  const std::vector<DragonVolume>& path = VolumesOf(track, radius, cache);
  uint64_t unwalkedEnters = 0, unwalkedExits = 0, onPath = 0, bits = 0;
  f->onPath.assign(f->volumes.size(), -1);
  f->kinds.resize(f->volumes.size());
  f->held.assign(f->volumes.size(), 0);
  for (size_t i = 0; i < f->volumes.size(); ++i) {
    Collider* volume = near[i];
    DragonVolume& kind = f->kinds[i];
    kind.collider = volume;
    kind.order = Physics::RegistrationOf(*volume);
    for (size_t v = 0; v < path.size(); ++v) {
      if (path[v].collider == volume) f->onPath[i] = static_cast<int>(v), kind = path[v];
    }
    bool enters = volume->gameObject()->GetComponent<Truck::FarmerStateChanger>() == nullptr, exits = true;
    auto* point = volume->gameObject()->GetComponent<PathPoint>();
    if (point && point->IsFollower(&dragon)) {
      // A speed zone keeps the speed it gives back for the last unit that entered it: its frames
      // are played.
      if (dynamic_cast<PathSpeedByTime*>(point)) enters = exits = false;
      // The money points of the path it left still take it for theirs: they pay it on the way.
      if (auto* money = dynamic_cast<AddMoneyPoint*>(point); money && f->onPath[i] < 0) {
        kind.money = true;
        kind.point = money;
        if (money->isFirstTimeTouched()) enters = false;
      }
    }
    if (!enters) unwalkedEnters |= uint64_t{1} << i;
    if (!exits) unwalkedExits |= uint64_t{1} << i;
    if (f->onPath[i] >= 0) onPath |= uint64_t{1} << i;
    f->held[i] = Physics::Overlapping(*volume, body) ? 1 : 0;
    bits |= static_cast<uint64_t>(f->held[i]) << i;
  }
  // The pass of frame j tests where step j - 1 left it: the exits, then the enters, by volume.
  for (int64_t j = 1; j <= f->frames + 1; ++j) {
    const uint64_t now = overlaps[static_cast<size_t>(j - 1)];
    const uint64_t changed = bits ^ now;
    if (!changed) continue;
    for (uint64_t left = changed & bits; left; left &= left - 1)
      f->events.push_back({j, static_cast<uint32_t>(std::countr_zero(left)), false});
    for (uint64_t came = changed & now; came; came &= came - 1)
      f->events.push_back({j, static_cast<uint32_t>(std::countr_zero(came)), true});
    if ((changed & now & unwalkedEnters) || (changed & bits & unwalkedExits)) f->unwalked.push_back(j);
    bits = now;
  }
  // Landed inside a volume of no path of its own, it is not walked at all.
  if (bits & ~onPath) f->unwalked.push_back(f->frames + 2);
  return f;
}

// The frames of `u`'s flight among the next `frames` (none when it is on its path), walked as
// Advance walks them; returns how many.
template <class Event>
int64_t Fly(DragonWalk::Unit& u, int64_t frames, float factor, float frameSeconds, Event&& event) {
  if (u.waits <= 0 || frames <= 0) return 0;
  // Its flight: the passes on the way as the flight found them (those of the volumes of its path
  // heard), then, in the frame after it lands, its step puts its pose at the distance it landed
  // at (a whole lap along is the lap's start).
  const int64_t take = std::min(u.waits, frames);
  if (const DragonFlight* f = u.flight.get()) {
    const int64_t flown = f->frames + 1 - u.waits;
    auto e = std::upper_bound(f->events.begin(), f->events.end(), flown,
                              [](int64_t frame, const DragonFlight::Event& x) { return frame < x.frame; });
    for (; e != f->events.end() && e->frame <= flown + take; ++e) {
      if (const int v = f->onPath[e->volume]; v >= 0) u.inside[static_cast<size_t>(v)] = e->enter ? 1 : 0;
      event(e->frame - flown, f->kinds[e->volume], e->enter);
    }
  }
  u.waits -= take;
  if (u.waits == 0) {
    TakeStep(u.placed, u.distance, u.laps, UnitStep(u.speed, factor, frameSeconds), u.lap);
    if (u.placed >= u.lap && u.lap > 0) u.placed = std::fmod(u.placed, u.lap);
  }
  return take;
}

// Walks `u` over `frames` frames; `event(frame, volume, enter)` hears every enter and exit the
// passes make (frame 1 the first), and may change u.speed.
template <class Event>
void Advance(DragonWalk::Unit& u, int64_t frames, float factor, float frameSeconds, Event&& event) {
  int64_t k = Fly(u, frames, factor, frameSeconds, event);
  const std::vector<DragonVolume>& volumes = *u.volumes;
  const std::vector<double>& edges = u.edges->at;
  // For up to 64 volumes, which hold a place is read from the edges' table, and the overlaps held
  // are kept as bits beside u.inside.
  const std::vector<uint64_t>& holds = u.edges->holds;
  const bool masks = !holds.empty();
  uint64_t held = masks ? BitsOf(u.inside) : 0;
  // The stretch between two edges where the overlaps are those held: no volume's edge lies
  // inside it, so a place in it needs no pass of its own (empty until a place was tested).
  double lo = 1, hi = 0;
  while (k < frames) {
    bool change = false;
    const double p = u.placed;
    // Which volumes the place lies in, as the pass below reads them (kept for up to 64).
    uint64_t in = 0;
    if (!(p >= lo && p < hi)) {
      auto edge = std::upper_bound(edges.begin(), edges.end(), p);
      if (masks) {
        in = holds[static_cast<size_t>(edge - edges.begin())];
        change = in != held;
      } else {
        for (size_t v = 0; v < volumes.size(); ++v) {
          const bool now = Inside(p, volumes[v]);
          if (v < 64) in |= static_cast<uint64_t>(now) << v;
          if (now != (u.inside[v] != 0)) change = true;
        }
      }
      // Once the pass below has run, the overlaps held are those of this place's stretch.
      hi = edge == edges.end() ? HUGE_VAL : *edge;
      lo = edge == edges.begin() ? -HUGE_VAL : *(edge - 1);
    }
    if (change && masks) {
      // The pass of frame k + 1: the exits, then the enters, each by volume.
      for (uint64_t left = held & ~in; left; left &= left - 1) {
        const auto v = static_cast<size_t>(std::countr_zero(left));
        u.inside[v] = 0;
        event(k + 1, volumes[v], false);
      }
      for (uint64_t came = in & ~held; came; came &= came - 1) {
        const auto v = static_cast<size_t>(std::countr_zero(came));
        u.inside[v] = 1;
        event(k + 1, volumes[v], true);
      }
      held = in;
    } else if (change) {
      // The pass of frame k + 1: the exits, then the enters.
      for (int enters = 0; enters < 2; ++enters) {
        for (size_t v = 0; v < volumes.size(); ++v) {
          const bool now = v < 64 ? ((in >> v) & 1) != 0 : Inside(p, volumes[v]);
          if (now == (u.inside[v] != 0) || now != (enters == 1)) continue;
          u.inside[v] = now ? 1 : 0;
          event(k + 1, volumes[v], now);
        }
      }
    }
    // Its step of frame k + 1, and of the frames after it whose passes see no change, in one go
    // (the pass of frame k + 1 is done: its place lies in the stretch now held).
    const float s = UnitStep(u.speed, factor, frameSeconds);
    if (const int64_t m = EvenRun(u.distance, u.placed, s, u.lap, hi, frames - k, false); m >= 2) {
      TakeEvenRun(u.placed, u.distance, s, m);
      k += m;
      continue;
    }
    TakeStep(u.placed, u.distance, u.laps, s, u.lap);
    ++k;
  }
}

}  // namespace

namespace {

// The dragons a walk takes, path by path: those on a closed path that follow it as a loop (or
// fly to it), with a body; `each(track, dragon, body)` returns false to stop (and so does this).
template <class Each>
bool ForWalkedDragons(const PathesData& set, Each&& each) {
  for (const auto& trackRef : set.TrackPathes()) {
    const TrackPath* track = trackRef.Get();
    if (!track || !track->Path() || !track->Path()->isClosed()) continue;
    for (const auto& unitRef : track->Trucks()) {
      auto* dragon = dynamic_cast<Truck::Dragon*>(unitRef.Get());
      if (!dragon || dragon->pathSpline.Get() != track->Path()) continue;
      if (dragon->endOfPathMode != EndOfPathInstruction::Loop) continue;
      auto* body = dragon->gameObject()->GetComponent<SphereCollider>();
      if (body && !each(*track, *dragon, *body)) return false;
    }
  }
  return true;
}

// Where the dragon's pose stands along a lap of `lap` (a dragon just made may stand more than a
// lap along: its pose is the path's place there).
float PlacedAlong(const Truck::Dragon& dragon, float lap) {
  const float placed = dragon.placedDistance();
  return placed >= lap && lap > 0 ? std::fmod(placed, lap) : placed;
}

double IncomeOf(const Truck::Dragon& dragon, const TierIncomes& incomes) {
  return dragon.Level >= 1 && dragon.Level <= 5 ? incomes[static_cast<size_t>(dragon.Level - 1)] : 0.0;
}

// The speed a unit of `speed` gets back when it leaves the zones it stands in (a zone's own base
// speed, when it has one).
float BaseSpeedOf(const DragonWalk::Unit& u, float speed) {
  for (size_t v = 0; v < u.volumes->size(); ++v) {
    const DragonVolume& volume = (*u.volumes)[v];
    if (u.inside[v] && volume.zone && volume.zone->baseSpeed() > 0) speed = volume.zone->baseSpeed();
  }
  return speed;
}

}  // namespace

std::vector<char> DragonFlight::HeldAfter(int64_t flown) const {
  std::vector<char> now = held;
  for (const Event& e : events) {
    if (e.frame > flown) break;
    now[e.volume] = e.enter ? 1 : 0;
  }
  return now;
}

int64_t DragonWalk::FlightWalkable(const TrackPath& track, const Truck::Dragon& dragon, DragonVolumeCache& cache,
                                   int64_t& toPath) {
  toPath = -1;
  const auto* body = dragon.gameObject()->GetComponent<SphereCollider>();
  if (!body || !body->enabled() || !dragon.gameObject()->activeInHierarchy() || !track.Path() ||
      !(Vector3(body->center) == Vector3::zero()))
    return -1;
  std::shared_ptr<const DragonFlight>& kept = cache.flights[&dragon];
  // (A volume gone since it was worked out: worked out again from here.)
  int64_t at = kept && std::all_of(kept->volumes.begin(), kept->volumes.end(), [](const auto& v) { return v.Get(); })
                   ? FlightIndexOf(*kept, dragon)
                   : -1;
  if (at < 0 && dragon.isChangingPathSpline()) {
    kept = FlightOf(track, dragon, *body, cache);
    at = kept ? FlightIndexOf(*kept, dragon) : -1;
  }
  if (at < 0) return -1;
  toPath = kept->frames + 1 - at;
  // The pass of frame j (from the flight's start) is the (j - at)th from now.
  const auto next = std::upper_bound(kept->unwalked.begin(), kept->unwalked.end(), at);
  return next == kept->unwalked.end() ? std::numeric_limits<int64_t>::max() : *next - at - 1;
}

DragonWalk::DragonWalk(const PathesData& set, DragonVolumeCache& cache, const TierIncomes& incomes) {
  // The bodies in each volume of a path, read once for all its dragons (their volumes are the
  // same colliders in the same order, whatever their size).
  // (Kept from path to path with their capacity: a path's volumes are looked up afresh.)
  std::vector<std::pair<const Collider*, std::vector<uint64_t>>> bodiesIn;
  auto overlapping = [&bodiesIn](size_t v, const Collider& volume, const Collider& body) {
    if (v >= bodiesIn.size()) bodiesIn.resize(v + 1);
    auto& [collider, bodies] = bodiesIn[v];
    if (collider != &volume) {
      collider = &volume;
      Physics::BodiesOverlapping(volume, bodies);
    }
    return std::find(bodies.begin(), bodies.end(), Physics::RegistrationOf(body)) != bodies.end();
  };
  size_t units = 0;
  for (const auto& trackRef : set.TrackPathes()) units += trackRef ? trackRef->Trucks().size() : 0;
  _units.reserve(units);
  const TrackPath* last = nullptr;
  ForWalkedDragons(set, [&](const TrackPath& track, Truck::Dragon& dragon, SphereCollider& body) {
    if (&track != last) {
      last = &track;
      for (auto& entry : bodiesIn) entry.first = nullptr;
    }
    Unit u;
    u.dragon = Ref<Truck::Dragon>(&dragon);
    u.body = &body;
    u.volumes = &VolumesOf(track, body.worldRadius(), cache);
    u.lap = track.Path()->length();
    u.placed = PlacedAlong(dragon, u.lap);
    u.distance = dragon.distanceTravelled;
    u.speed = dragon.speed;
    u.laps = dragon.lapsDistance();
    u.income = IncomeOf(dragon, incomes);
    u.inside.assign(u.volumes->size(), 0);
    for (size_t v = 0; v < u.volumes->size(); ++v)
      u.inside[v] = overlapping(v, *(*u.volumes)[v].collider, body) ? 1 : 0;
    u.base = BaseSpeedOf(u, dragon.speed);
    if (dragon.isChangingPathSpline() || dragon.landing()) {
      // On its way: from its place in its flight (none known, no walk takes it).
      int64_t toPath = -1;
      FlightWalkable(track, dragon, cache, toPath);
      if (toPath < 1) return true;
      u.flight = cache.flights[&dragon];
      u.waits = toPath;
      u.distance = u.flight->landed;
      u.placed = u.distance;
      u.laps = 0;
    }
    DragonEdges& edges = cache.edges[u.volumes];
    if (edges.at.empty()) {
      for (const DragonVolume& volume : *u.volumes) {
        for (const auto& [enter, exit] : volume.in) {
          edges.at.push_back(enter);
          edges.at.push_back(exit);
        }
      }
      edges.at.push_back(u.lap);
      std::sort(edges.at.begin(), edges.at.end());
      if (u.volumes->size() <= 64) {
        // Every place from an edge to the next lies in the same volumes as the edge itself (a
        // stretch holds its enter, not its exit); before the first, as any place before it.
        for (size_t i = 0; i <= edges.at.size(); ++i) {
          const double p = i == 0 ? edges.at.front() - 1.0 : edges.at[i - 1];
          uint64_t mask = 0;
          for (size_t v = 0; v < u.volumes->size(); ++v) {
            mask |= static_cast<uint64_t>(Inside(p, (*u.volumes)[v])) << v;
          }
          edges.holds.push_back(mask);
        }
      }
    }
    u.edges = &edges;
    _units.push_back(std::move(u));
    return true;
  });
}

bool DragonWalk::Holds(const PathesData& set, const DragonVolumeCache& cache, const TierIncomes& incomes) const {
  size_t i = 0;
  const bool same = ForWalkedDragons(set, [&](const TrackPath& track, Truck::Dragon& dragon, SphereCollider& body) {
    if (i >= _units.size()) return false;
    const Unit& u = _units[i++];
    // (A flight is walked from where it stands.)
    if (u.waits > 0 || dragon.isChangingPathSpline() || dragon.landing()) return false;
    // (A body switched off since has lost its overlaps.)
    return u.dragon.Get() == &dragon && u.body == &body && body.enabled() && body.gameObject()->activeInHierarchy() &&
           u.volumes == cache.Find(track, body.worldRadius()) && u.lap == track.Path()->length() &&
           u.placed == PlacedAlong(dragon, u.lap) && u.distance == dragon.distanceTravelled &&
           u.speed == dragon.speed && u.laps == dragon.lapsDistance() && u.income == IncomeOf(dragon, incomes) &&
           u.base == BaseSpeedOf(u, dragon.speed);
  });
  return same && i == _units.size();
}

PaymentPlans::Mark PaymentPlans::MarkOf(const DragonWalk::Unit& u, int64_t frame) {
  return {frame, u.placed, u.distance, u.speed, u.base, u.laps, BitsOf(u.inside), u.waits};
}

namespace {

// Frames between two marks of a kept plan: a dragon checked against its plan is walked at most
// this far from the mark before.
constexpr int64_t kMarkFrames = 600;

// The walk of a plan: `pay(frame)` hears every payment, and a zone changes the unit's speed as
// the zone does (it keeps the speed of the unit that entered and gives it back).
template <class Pay>
void Walk(DragonWalk::Unit& u, int64_t frames, float factor, float frameSeconds, Pay&& pay) {
  Advance(u, frames, factor, frameSeconds, [&](int64_t frame, const DragonVolume& volume, bool enter) {
    if (volume.money && enter) {
      pay(frame);
    } else if (volume.zone) {
      if (enter) {
        u.base = u.speed;
        u.speed = volume.zone->Speed();
      } else {
        u.speed = u.base;
      }
    }
  });
}

void Paid(std::vector<std::pair<int64_t, double>>& paid, std::vector<int64_t>& at, std::vector<double>& money) {
  std::sort(paid.begin(), paid.end());
  at.clear();
  money.clear();
  double sum = 0;
  for (const auto& [frame, amount] : paid) {
    sum += amount;
    if (!at.empty() && at.back() == frame) {
      money.back() = sum;
    } else {
      at.push_back(frame);
      money.push_back(sum);
    }
  }
}

}  // namespace

void DragonWalk::Plan(int64_t frames, float factor, float frameSeconds, std::vector<int64_t>& at,
                      std::vector<double>& money) const {
  std::vector<std::pair<int64_t, double>> paid;
  for (Unit u : _units) {
    const double income = u.income;
    Walk(u, frames, factor, frameSeconds, [&](int64_t frame) { paid.emplace_back(frame, income); });
  }
  Paid(paid, at, money);
}

void DragonWalk::Plan(PaymentPlans& kept, int64_t now, int64_t frames, float factor, float frameSeconds) const {
  using Mark = PaymentPlans::Mark;
  auto markOf = PaymentPlans::MarkOf;
  const uint64_t plan = ++kept._plan;
  kept._now = now;
  for (const Unit& u : _units) {
    PaymentPlans::Kept& k = kept._plans[u.dragon.Get()];
    // Where its plan has it now: from the last mark before, walked on to now. (A mark holds
    // the overlaps of up to 64 volumes.)
    bool holds = u.inside.size() <= 64 && k.volumes == u.volumes && k.factor == factor && !k.marks.empty() &&
                 k.marks.front().frame <= now && k.marks.back().frame >= now;
    if (holds) {
      auto after =
          std::upper_bound(k.marks.begin(), k.marks.end(), now, [](int64_t f, const Mark& m) { return f < m.frame; });
      k.marks.erase(k.marks.begin(), after - 1);
      const Mark m = k.marks.front();
      const Mark target = markOf(u, now);
      if (m.frame == now) {
        holds = m.placed == target.placed && m.distance == target.distance && m.speed == target.speed &&
                m.base == target.base && m.inside == target.inside && m.waits == target.waits;
      } else {
        Unit then = k.tail;
        then.placed = m.placed;
        then.distance = m.distance;
        then.speed = m.speed;
        then.base = m.base;
        then.laps = m.laps;
        then.waits = m.waits;
        for (size_t v = 0; v < then.inside.size(); ++v) then.inside[v] = (m.inside >> v) & 1 ? 1 : 0;
        Walk(then, now - m.frame, factor, frameSeconds, [](int64_t) {});
        holds = then.placed == u.placed && then.distance == u.distance && then.speed == u.speed &&
                then.base == u.base && then.inside == u.inside && then.waits == u.waits;
        // (The next plan, often a few frames later, walks on from here.)
        if (holds) k.marks.front() = markOf(then, now);
      }
    }
    if (!holds) {
      k.volumes = u.volumes;
      k.factor = factor;
      k.tail = u;
      k.marks.assign(1, markOf(u, now));
      k.pays.clear();
      k.firstPay = 0;
    }
    k.used = plan;
    k.income = u.income;
    PaymentPlans::WalkOn(k, now + frames, frameSeconds);
    // The payments past are dropped now and then.
    while (k.firstPay < k.pays.size() && k.pays[k.firstPay] <= now) ++k.firstPay;
    if (k.firstPay > 256 && k.firstPay * 2 > k.pays.size()) {
      k.pays.erase(k.pays.begin(), k.pays.begin() + static_cast<std::ptrdiff_t>(k.firstPay));
      k.firstPay = 0;
    }
  }
  // Dragons gone since (merged, another scene) are forgotten.
  std::erase_if(kept._plans, [plan](const auto& entry) { return entry.second.used != plan; });
}

void PaymentPlans::WalkOn(Kept& k, int64_t until, float frameSeconds) {
  // A mark at a time.
  while (k.marks.back().frame < until) {
    const int64_t from = k.marks.back().frame;
    Walk(k.tail, kMarkFrames, k.factor, frameSeconds, [&](int64_t frame) { k.pays.push_back(from + frame); });
    k.marks.push_back(MarkOf(k.tail, from + kMarkFrames));
  }
}

void PaymentPlans::WalkOn(int64_t until, float frameSeconds) {
  for (auto& [dragon, k] : _plans) WalkOn(k, until, frameSeconds);
}

double PaymentPlans::PaidBy(int64_t frame) const {
  double sum = 0;
  for (const auto& [dragon, k] : _plans) {
    const auto first = k.pays.begin() + static_cast<std::ptrdiff_t>(k.firstPay);
    sum += k.income * static_cast<double>(std::upper_bound(first, k.pays.end(), frame) - first);
  }
  return sum;
}

int64_t PaymentPlans::Reaching(double amount, int64_t last) const {
  if (PaidBy(last) < amount) return -1;
  int64_t lo = _now, hi = last;  // PaidBy(lo) < amount <= PaidBy(hi), or lo the plan's start
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    (PaidBy(mid) >= amount ? hi : lo) = mid;
  }
  return hi;
}

double DragonWalk::Apply(int64_t frames, float factor, float frameSeconds) {
  double earned = 0;
  for (Unit& u : _units) {
    // A dragon gone in the last frame (merged) paid until then.
    Truck::Dragon* dragon = u.dragon.Get();
    // A flight flown as its steps fly it, frame by frame, in the frames' time (its pose turns on
    // the way).
    if (dragon && u.waits > 1) {
      const int64_t moves = std::min(frames, u.waits - 1);
      for (int64_t m = 0; m < moves; ++m) dragon->MoveToPathSpline(dragon->startPosition(), u.flight->seconds);
      if (dragon->isChangingPathSpline() != (moves < u.waits - 1))
        throw std::logic_error("A dragon's flight ended elsewhere than its walk counted");
    }
    // The overlaps the pass holds now (as the walk began from them), for up to 64 volumes.
    const bool few = u.inside.size() <= 64;
    const uint64_t held = BitsOf(u.inside);
    Advance(u, frames, factor, frameSeconds, [&](int64_t, const DragonVolume& volume, bool enter) {
      if (volume.money && enter) {
        earned += u.income;
        // (Its first payment no longer ahead: the frames after the jump do not start the fire there.)
        volume.point->PaidWithoutTrigger();
      } else if (volume.zone && !dragon) {
        if (enter) {
          u.base = u.speed;
          u.speed = volume.zone->Speed();
        } else {
          u.speed = u.base;
        }
      } else if (volume.zone) {
        // The zone itself hears it (it keeps the speed it gives back).
        dragon->speed = u.speed;
        Physics::SetOverlapping(*volume.collider, *u.body, enter);
        Physics::SendTrigger(*volume.collider, *u.body, enter);
        u.speed = dragon->speed;
      }
    });
    if (!dragon) continue;
    if (const DragonFlight* f = u.flight.get()) {
      // The records of the other volumes near its flight, as its passes left them.
      const std::vector<char> near = f->HeldAfter(f->frames + 1 - u.waits);
      for (size_t i = 0; i < f->volumes.size(); ++i) {
        Collider* volume = f->volumes[i].Get();
        if (volume && f->onPath[i] < 0) Physics::SetOverlapping(*volume, *u.body, near[i] != 0);
      }
      if (u.waits == 0) u.flight.reset();
    }
    // (Still flying, or landed with its step onto the path to come: as its own steps left it.)
    if (u.waits == 0) {
      dragon->SetDistanceTravelled(u.distance, u.laps);
      dragon->PlaceAt(u.placed);
      dragon->speed = u.speed;
    }
    for (size_t v = 0; v < u.volumes->size(); ++v) {
      const bool now = u.inside[v] != 0;
      // (A volume the walk left as it was holds its record; a zone's was told on the way.)
      if (few && now == (((held >> v) & 1) != 0) && !(*u.volumes)[v].zone) continue;
      Physics::SetOverlapping(*(*u.volumes)[v].collider, *u.body, now);
    }
  }
  return earned;
}

}  // namespace Pelmora::Away

#include "world/dragon_walk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/engine/game_object.h"
#include "world/add_money_point.h"
#include "world/float_steps.h"
#include "world/path_course.h"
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

// Walks `u` over `frames` frames; `event(frame, volume, enter)` hears every enter and exit the
// passes make (frame 1 the first), and may change u.speed.
template <class Event>
void Advance(DragonWalk::Unit& u, int64_t frames, float factor, float frameSeconds, Event&& event) {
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
  int64_t k = 0;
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
        event(k + 1, v, false);
      }
      for (uint64_t came = in & ~held; came; came &= came - 1) {
        const auto v = static_cast<size_t>(std::countr_zero(came));
        u.inside[v] = 1;
        event(k + 1, v, true);
      }
      held = in;
    } else if (change) {
      // The pass of frame k + 1: the exits, then the enters.
      for (int enters = 0; enters < 2; ++enters) {
        for (size_t v = 0; v < volumes.size(); ++v) {
          const bool now = v < 64 ? ((in >> v) & 1) != 0 : Inside(p, volumes[v]);
          if (now == (u.inside[v] != 0) || now != (enters == 1)) continue;
          u.inside[v] = now ? 1 : 0;
          event(k + 1, v, now);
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

// The dragons a walk takes, path by path: those on a closed path that follow it as a loop (none
// flying to one), with a body; `each(track, dragon, body)` returns false to stop (and so does this).
template <class Each>
bool ForWalkedDragons(const PathesData& set, Each&& each) {
  for (const auto& trackRef : set.TrackPathes()) {
    const TrackPath* track = trackRef.Get();
    if (!track || !track->Path() || !track->Path()->isClosed()) continue;
    for (const auto& unitRef : track->Trucks()) {
      auto* dragon = dynamic_cast<Truck::Dragon*>(unitRef.Get());
      if (!dragon || dragon->isChangingPathSpline() || dragon->pathSpline.Get() != track->Path()) continue;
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
  return {frame, u.placed, u.distance, u.speed, u.base, u.laps, BitsOf(u.inside)};
}

namespace {

// Frames between two marks of a kept plan: a dragon checked against its plan is walked at most
// this far from the mark before.
constexpr int64_t kMarkFrames = 600;

// The walk of a plan: `pay(frame)` hears every payment, and a zone changes the unit's speed as
// the zone does (it keeps the speed of the unit that entered and gives it back).
template <class Pay>
void Walk(DragonWalk::Unit& u, int64_t frames, float factor, float frameSeconds, Pay&& pay) {
  Advance(u, frames, factor, frameSeconds, [&](int64_t frame, size_t v, bool enter) {
    const DragonVolume& volume = (*u.volumes)[v];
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
                m.base == target.base && m.inside == target.inside;
      } else {
        Unit then = k.tail;
        then.placed = m.placed;
        then.distance = m.distance;
        then.speed = m.speed;
        then.base = m.base;
        then.laps = m.laps;
        for (size_t v = 0; v < then.inside.size(); ++v) then.inside[v] = (m.inside >> v) & 1 ? 1 : 0;
        Walk(then, now - m.frame, factor, frameSeconds, [](int64_t) {});
        holds = then.placed == u.placed && then.distance == u.distance && then.speed == u.speed &&
                then.base == u.base && then.inside == u.inside;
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
    // The overlaps the pass holds now (as the walk began from them), for up to 64 volumes.
    const bool few = u.inside.size() <= 64;
    const uint64_t held = BitsOf(u.inside);
    Advance(u, frames, factor, frameSeconds, [&](int64_t, size_t v, bool enter) {
      const DragonVolume& volume = (*u.volumes)[v];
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
    dragon->SetDistanceTravelled(u.distance, u.laps);
    dragon->PlaceAt(u.placed);
    dragon->speed = u.speed;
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

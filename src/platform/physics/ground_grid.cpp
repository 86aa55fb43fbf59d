#include "platform/physics/ground_grid_internal.h"

#include <algorithm>
#include <cmath>

namespace Pelmora::Platform {

void GroundGrid::Clear() {
  _cells.clear();
  _entries.clear();
  _steps.clear();
  _volumes.clear();
  _width = _depth = 0;
}

void GroundGrid::Build(const std::vector<Bounds>& volumes) {
  Clear();
  if (volumes.empty()) return;
  float size = 0.5f;
  Bounds all = volumes[0];
  for (const Bounds& v : volumes) {
    size = std::max({size, v.max.x - v.min.x, v.max.z - v.min.z});
    all.min.x = std::min(all.min.x, v.min.x);
    all.max.x = std::max(all.max.x, v.max.x);
    all.min.z = std::min(all.min.z, v.min.z);
    all.max.z = std::max(all.max.z, v.max.z);
  }
  while ((static_cast<double>(all.max.x - all.min.x) / size + 2) *
             (static_cast<double>(all.max.z - all.min.z) / size + 2) >
         65536) {
    size *= 2;
  }
  _size = size;
  _inv = 1.0f / size;
  _all = all;
  _volumes = volumes;
  _x0 = CellOf(all.min.x);
  _z0 = CellOf(all.min.z);
  _width = CellOf(all.max.x) - _x0 + 1;
  _depth = CellOf(all.max.z) - _z0 + 1;
  _cells.assign(static_cast<size_t>(_width * _depth), {0, 0});
  _filing.clear();
  for (uint32_t i = 0; i < volumes.size(); ++i) {
    const Bounds& b = volumes[i];
    for (int64_t z = CellOf(b.min.z); z <= CellOf(b.max.z); ++z) {
      for (int64_t x = CellOf(b.min.x); x <= CellOf(b.max.x); ++x) {
        _filing.emplace_back(static_cast<uint32_t>((z - _z0) * _width + (x - _x0)), i);
      }
    }
  }
  std::sort(_filing.begin(), _filing.end());
  for (size_t k = 0; k < _filing.size(); ++k) {
    Cell& cell = _cells[_filing[k].first];
    if (cell.count == 0) cell.begin = static_cast<uint32_t>(k);
    ++cell.count;
    _entries.push_back(_filing[k].second);
  }
  BuildDistances();
}

void GroundGrid::BuildDistances() {
  // Chessboard distance in cells to the nearest filed cell: one pass forward over the cells above
  // and to the left, one backward over those below and to the right.
  const int64_t w = _width, d = _depth;
  _steps.assign(_cells.size(), 255);
  auto at = [&](int64_t x, int64_t z) -> uint8_t& { return _steps[static_cast<size_t>(z * w + x)]; };
  auto relax = [](uint8_t& v, uint8_t from) {
    if (from < 255 && from + 1 < v) v = static_cast<uint8_t>(from + 1);
  };
  for (int64_t z = 0; z < d; ++z) {
    for (int64_t x = 0; x < w; ++x) {
      uint8_t& v = at(x, z);
      if (cell(x, z).count > 0) {
        v = 0;
        continue;
      }
      if (x > 0) relax(v, at(x - 1, z));
      if (z > 0) {
        relax(v, at(x, z - 1));
        if (x > 0) relax(v, at(x - 1, z - 1));
        if (x + 1 < w) relax(v, at(x + 1, z - 1));
      }
    }
  }
  for (int64_t z = d - 1; z >= 0; --z) {
    for (int64_t x = w - 1; x >= 0; --x) {
      uint8_t& v = at(x, z);
      if (x + 1 < w) relax(v, at(x + 1, z));
      if (z + 1 < d) {
        relax(v, at(x, z + 1));
        if (x + 1 < w) relax(v, at(x + 1, z + 1));
        if (x > 0) relax(v, at(x - 1, z + 1));
      }
    }
  }
}

GroundGrid::Surroundings GroundGrid::Around(float x, float z) const {
  Surroundings out;
  if (_volumes.empty() || !(std::fabs(x) < 1e15f && std::fabs(z) < 1e15f)) return out;
  // Along x or z from the point to a box, whichever is larger (0 inside it), in double so that it
  // is exact for float corners.
  auto gap = [x, z](const Bounds& b) {
    double gx = std::max({static_cast<double>(b.min.x) - x, static_cast<double>(x) - b.max.x, 0.0});
    double gz = std::max({static_cast<double>(b.min.z) - z, static_cast<double>(z) - b.max.z, 0.0});
    return std::max(gx, gz);
  };
  const int64_t cx = CellOf(x) - _x0, cz = CellOf(z) - _z0;
  if (cx < 0 || cz < 0 || cx >= _width || cz >= _depth) {  // off the volumes' ground
    out.clear = gap(_all);
    return out;
  }
  const int steps = _steps[static_cast<size_t>(cz * _width + cx)];
  // A cell between the point's own and the nearest filed one is a whole cell of clear ground.
  if (steps >= 2) {
    out.clear = std::max(static_cast<double>(steps - 1) * _size, gap(_all));
    return out;
  }
  // Near a volume: the three nearest of those filed in the 3 x 3 cells around the point (a volume
  // filed in several cells is seen once); any volume filed elsewhere is at least a cell away.
  struct Seen {
    double gap;
    uint32_t volume;
  } best[3] = {{_size, kNone}, {_size, kNone}, {_size, kNone}};
  for (int64_t j = std::max<int64_t>(cz - 1, 0); j <= std::min(cz + 1, _depth - 1); ++j) {
    for (int64_t i = std::max<int64_t>(cx - 1, 0); i <= std::min(cx + 1, _width - 1); ++i) {
      const Cell& c = cell(i, j);
      for (uint32_t k = c.begin; k < c.begin + c.count; ++k) {
        const uint32_t v = _entries[k];
        if (v == best[0].volume || v == best[1].volume || v == best[2].volume) continue;
        Seen s{gap(_volumes[v]), v};
        if (!(s.gap < best[2].gap)) continue;
        best[2] = s;
        if (best[2].gap < best[1].gap) std::swap(best[1], best[2]);
        if (best[1].gap < best[0].gap) std::swap(best[0], best[1]);
      }
    }
  }
  out.nearest[0] = best[0].volume;
  out.nearest[1] = best[1].volume;
  out.clear = best[2].gap;
  return out;
}

}  // namespace Pelmora::Platform

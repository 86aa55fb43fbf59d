#include "platform/physics/ground_grid_internal.h"

#include <algorithm>

namespace Pelmora::Platform {

void GroundGrid::Clear() {
  _cells.clear();
  _entries.clear();
  _near.clear();
  _mapWidth = _mapDepth = 0;
  _clearance = 0;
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
  while ((static_cast<double>(all.max.x - all.min.x) / size + 2) * (static_cast<double>(all.max.z - all.min.z) / size + 2) >
         65536) {
    size *= 2;
  }
  _inv = 1.0f / size;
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
  BuildOccupancy(volumes, all);
}

void GroundGrid::BuildOccupancy(const std::vector<Bounds>& volumes, const Bounds& all) {
  // Squares of an eighth of a cell, each marked when it comes within three squares of a volume;
  // a point is told clear only for boxes reaching two and a half squares from it, the rest is
  // room for rounding. (A unit's sphere of radius half a cell's quarter is then told clear.)
  float square = 1.0f / (_inv * 8);
  while ((static_cast<double>(all.max.x - all.min.x) / square + 8) * (static_cast<double>(all.max.z - all.min.z) / square + 8) >
         (1 << 21)) {
    square *= 2;
  }
  _mapInv = 1.0f / square;
  const float margin = 3 * square;
  _clearance = 2.5f * square;
  _mapX0 = FloorOf((all.min.x - margin) * _mapInv);
  _mapZ0 = FloorOf((all.min.z - margin) * _mapInv);
  _mapWidth = static_cast<uint64_t>(FloorOf((all.max.x + margin) * _mapInv) - _mapX0 + 1);
  _mapDepth = static_cast<uint64_t>(FloorOf((all.max.z + margin) * _mapInv) - _mapZ0 + 1);
  _near.assign(static_cast<size_t>((_mapWidth * _mapDepth + 63) / 64), 0);
  for (const Bounds& b : volumes) {
    for (int64_t z = FloorOf((b.min.z - margin) * _mapInv); z <= FloorOf((b.max.z + margin) * _mapInv); ++z) {
      for (int64_t x = FloorOf((b.min.x - margin) * _mapInv); x <= FloorOf((b.max.x + margin) * _mapInv); ++x) {
        auto bit = static_cast<uint64_t>(z - _mapZ0) * _mapWidth + static_cast<uint64_t>(x - _mapX0);
        _near[bit / 64] |= uint64_t{1} << (bit % 64);
      }
    }
  }
}

}  // namespace Pelmora::Platform

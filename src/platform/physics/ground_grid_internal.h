#pragma once
// Engine side, used by the trigger pass alone: trigger volumes filed by the ground-plane (x, z)
// cells their bounds cover. A dense grid over the rectangle the volumes span; each cell is a run
// of volume indices. Cells are as large as the largest volume, so a volume covers a few cells and
// a body looks in a few; larger when the volumes spread so far that the grid would pass 64k cells.
// Beside it an occupancy map of finer squares, one bit each, tells a point far from every volume
// with a single look-up.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/physics/collider.h"

namespace Pelmora::Platform {

class GroundGrid {
 public:
  struct Cell {
    uint32_t begin, count;  // a run of `volumeAt` indices
  };
  // The cells a box covers, clamped to the grid; empty (xa > xb or za > zb) off the volumes' ground.
  struct Span {
    int64_t xa, xb, za, zb;
    bool empty() const { return xa > xb || za > zb; }
  };

  // Files `volumes` (their world bounds, by index); an empty list leaves an empty grid.
  void Build(const std::vector<Bounds>& volumes);
  // Forgets every volume.
  void Clear();

  Span CellsOf(const Bounds& b) const {
    return {std::max<int64_t>(CellOf(b.min.x) - _x0, 0), std::min<int64_t>(CellOf(b.max.x) - _x0, _width - 1),
            std::max<int64_t>(CellOf(b.min.z) - _z0, 0), std::min<int64_t>(CellOf(b.max.z) - _z0, _depth - 1)};
  }
  // How far from every volume the occupancy map can tell a point clear: five sixteenths of the
  // cell size, or more when the volumes spread very far; 0 while empty.
  float clearance() const { return _clearance; }
  // True when (x, z) is farther than `clearance()` from every volume on the ground, so that no
  // box around it reaching at most that far can touch one: one look-up.
  bool NothingNear(float x, float z) const {
    int64_t bx = FloorOf(x * _mapInv) - _mapX0, bz = FloorOf(z * _mapInv) - _mapZ0;
    // One unsigned comparison each rejects both sides (an empty map has no bit at all).
    if (static_cast<uint64_t>(bx) >= _mapWidth || static_cast<uint64_t>(bz) >= _mapDepth) return true;
    auto bit = static_cast<uint64_t>(bz) * _mapWidth + static_cast<uint64_t>(bx);
    return (_near[bit / 64] >> (bit % 64) & 1) == 0;
  }
  const Cell& cell(int64_t x, int64_t z) const { return _cells[static_cast<size_t>(z * _width + x)]; }
  // The volume index filed at position `k` of a cell's run.
  uint32_t volumeAt(uint32_t k) const { return _entries[k]; }

 private:
  // floor(q) without the library floor.
  static int64_t FloorOf(float q) {
    auto i = static_cast<int64_t>(q);
    return q < static_cast<float>(i) ? i - 1 : i;
  }
  // floor(v / cell size).
  int64_t CellOf(float v) const { return FloorOf(v * _inv); }
  void BuildOccupancy(const std::vector<Bounds>& volumes, const Bounds& all);

  float _inv = 1;   // 1 / cell size

  int64_t _x0 = 0, _z0 = 0, _width = 0, _depth = 0;
  std::vector<Cell> _cells;
  std::vector<uint32_t> _entries;
  // The occupancy map: squares of an eighth of a cell (larger when the volumes spread very far),
  // one bit each, set when the square comes within three squares of a volume's bounds.
  std::vector<uint64_t> _near;
  float _clearance = 0, _mapInv = 1;    // world units; 1 / square size
  int64_t _mapX0 = 0, _mapZ0 = 0;       // square of the map's first bit
  uint64_t _mapWidth = 0, _mapDepth = 0;  // squares across and deep; 0 empty
  std::vector<std::pair<uint32_t, uint32_t>> _filing;  // scratch: (cell, volume)
};

}  // namespace Pelmora::Platform

#pragma once
// Engine side, used by the trigger pass alone: trigger volumes filed by the ground-plane (x, z)
// cells their bounds cover. A dense grid over the rectangle the volumes span; each cell is a run
// of volume indices. Cells are as large as the largest volume, so a volume covers a few cells and
// a body looks in a few; larger when the volumes spread so far that the grid would pass 64k cells.
// Beside it a map of one byte per cell, the number of cells to the nearest filed one, tells how
// far a point is from every volume: the pass lets a body far away skip its test until it has
// travelled that far.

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
  // What lies around a point on the ground plane: the two volumes filed nearest it (by index;
  // kNone when fewer are near) and a distance within which no other volume's bounds come.
  // Distances go along x or z, whichever is larger; heights are not looked at.
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Surroundings {
    uint32_t nearest[2] = {kNone, kNone};
    double clear = 0;  // world units; never more than the true distance to any other volume
  };
  // One byte of the distance map far from every volume; the volumes filed in the 3 x 3 cells
  // around the point near them. Nothing clear while the grid is empty.
  Surroundings Around(float x, float z) const;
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
  void BuildDistances();

  float _inv = 1;  // 1 / cell size

  int64_t _x0 = 0, _z0 = 0, _width = 0, _depth = 0;
  std::vector<Cell> _cells;
  std::vector<uint32_t> _entries;
  // Per cell: how many cells (chessboard steps) to the nearest cell with a volume, at most 255.
  std::vector<uint8_t> _steps;
  float _size = 1;                                     // cell size, world units
  Bounds _all{};                                       // the bounds of every volume together
  std::vector<Bounds> _volumes;                        // each volume's bounds, by index
  std::vector<std::pair<uint32_t, uint32_t>> _filing;  // scratch: (cell, volume)
};

}  // namespace Pelmora::Platform

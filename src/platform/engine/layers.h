#pragma once
// Object layers: every GameObject sits on one of 32 layers (0 by default), and a LayerMask picks
// a set of them, one bit per layer.

#include <cstdint>

namespace Pelmora::Platform {

// Layers 0 .. kLayerCount - 1.
inline constexpr int kLayerCount = 32;

struct LayerMask {
  int32_t value = 0;  // bit n set = layer n included; 0 (no layer)

  constexpr LayerMask() = default;
  constexpr LayerMask(int32_t bits) : value(bits) {}
  constexpr operator int32_t() const { return value; }

  // The mask of one layer, 0..31; throws std::out_of_range otherwise.
  static LayerMask Of(int layer);
  // Whether `layer` (0..31) is in the mask; false for a layer outside 0..31.
  constexpr bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (static_cast<uint32_t>(value) >> layer & 1u) != 0;
  }
};

// Throws std::out_of_range naming `where` when `layer` lies outside 0..31.
void CheckLayer(int layer, const char* where);

}  // namespace Pelmora::Platform

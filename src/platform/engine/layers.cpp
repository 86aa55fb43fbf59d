/*
 * Range checking for layer numbers, shared so that a bad layer fails with the same form of message
 * everywhere.
 */
#include "platform/engine/layers.h"

#include <stdexcept>
#include <string>

namespace Pelmora::Platform {

void CheckLayer(int layer, const char* where) {
  if (layer < 0 || layer >= kLayerCount) {
    throw std::out_of_range(std::string(where) + ": layer " + std::to_string(layer) + " is outside 0.." +
                            std::to_string(kLayerCount - 1));
  }
}

LayerMask LayerMask::Of(int layer) {
  CheckLayer(layer, "LayerMask::Of");
  // Shifted unsigned because layer 31 reaches the sign bit; layer 3 gives 8.
  return LayerMask(static_cast<int32_t>(1u << layer));
}

}  // namespace Pelmora::Platform

/*
 * Builds saved-value keys from numbers: level 2 gives "TRUCKS_WITH_LEVEL2_COUNT", path 0 gives
 * "PATH_0_CURRENT_MAX_TRUCKS_COUNT".
 */
#include "core/constants.h"

namespace Pelmora::Constants {

std::string TrucksWithLevelCountKey(int32_t level) { return "TRUCKS_WITH_LEVEL" + std::to_string(level) + "_COUNT"; }

std::string PathCurrentMaxTrucksCountKey(size_t pathIndex) {
  return "PATH_" + std::to_string(pathIndex) + "_CURRENT_MAX_TRUCKS_COUNT";
}

}  // namespace Pelmora::Constants

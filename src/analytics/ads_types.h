#pragma once
// The kinds of advertisement and the places in the game where one can be offered, as the
// analytics events name them.

#include <cstdint>
#include <string>

namespace Ads {

enum class AdsType : int32_t { Rewarded = 0, Interstitial = 1 };

enum class PlacementType : int32_t {
  AFK = 0,
  Lose = 1,
  Win = 2,
  Strenghtmeter = 3,
  OfflineBonus = 4,
  Drone = 5,
  BonusUnit = 6,
  Helicopter = 7,
  None = 8,
};

// The value's name exactly as spelled above; a value outside the enumeration gives its number.
std::string ToString(AdsType type);
std::string ToString(PlacementType type);

}  // namespace Ads

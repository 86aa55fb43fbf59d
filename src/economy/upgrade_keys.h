#pragma once
// Persistent keys of the upgrade levels, which only the balance manager reads and writes.

namespace Pelmora::Constants {

inline constexpr const char* TIER_01_MERGE_LEVEL = "TIER_01_MERGE_LEVEL";
inline constexpr const char* TIER_02_MERGE_LEVEL = "TIER_02_MERGE_LEVEL";
inline constexpr const char* TIER_03_MERGE_LEVEL = "TIER_03_MERGE_LEVEL";
inline constexpr const char* TIER_04_MERGE_LEVEL = "TIER_04_MERGE_LEVEL";
inline constexpr const char* TRUCK_SPAWN_LEVEL = "TRUCK_SPAWN_LEVEL";
inline constexpr const char* INCOME_LEVEL = "INCOME_LEVEL";
inline constexpr const char* ARENA_LEVEL = "ARENA_LEVEL";

}  // namespace Pelmora::Constants

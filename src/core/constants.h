#pragma once
// Persistent keys, animation parameter names, dragon ID blocks and counts that several layers of
// the game share. The upgrade-level keys that only the balance manager reads and writes are in
// economy/upgrade_keys.h, in the same namespace.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Pelmora::Constants {

// Persistent keys of the game shell's saved values.
inline constexpr const char* LEVEL = "Level";
inline constexpr const char* TOTAL_LEVEL = "Total_Level";
inline constexpr const char* CURRENCY = "Currency";
// Written once, with 1, by the dragon spawner on the first play.
inline constexpr const char* IS_FIRST_PLAY = "IS_FIRST_PLAY";
// World units: radius of the marker drawn at path points in the editor views.
inline constexpr float GIZMO_SPHERE_RADIUS = 0.1f;
// The word in front of a merge button's tier number.
inline constexpr const char* TIER = "Tier";
// Boolean animation parameters of the units.
inline constexpr const char* IS_RUN = "IsRun";
inline constexpr const char* IS_ATTACK = "IsAttack";

// A merge in flight, saved with its payment: the tier of the three dragons (0: none), and 1 once
// they have left the world and the saved dragon counts no longer hold them.
inline constexpr const char* PENDING_MERGE_LEVEL = "PENDING_MERGE_LEVEL";
inline constexpr const char* PENDING_MERGE_REMOVED = "PENDING_MERGE_REMOVED";

// Dragon tiers: levels 1..TIER_COUNT.
inline constexpr int TIER_COUNT = 5;
// Dragons of one tier that a merge takes.
inline constexpr int MERGE_COUNT = 3;

// Dragon ID blocks: each tier's IDs start after its block start.
inline constexpr int LEVEL_NOT_EXIST_ID = -1;
inline constexpr int LEVEL_1_IDS_STARTS_FROM = 0;
inline constexpr int LEVEL_2_IDS_STARTS_FROM = 30;
inline constexpr int LEVEL_3_IDS_STARTS_FROM = 60;
inline constexpr int LEVEL_4_IDS_STARTS_FROM = 90;
inline constexpr int LEVEL_5_IDS_STARTS_FROM = 120;

// The first ID of a dragon level's block, less one: (level - 1) * 30 for levels 1..TIER_COUNT,
// otherwise LEVEL_NOT_EXIST_ID.
constexpr int GetIDStartIndexByLevel(int level) {
  return level >= 1 && level <= TIER_COUNT ? (level - 1) * 30 : LEVEL_NOT_EXIST_ID;
}

// Persistent keys of a path set: "TRUCKS_WITH_LEVEL{level}_COUNT" (dragons of a tier) and
// "PATH_{index}_CURRENT_MAX_TRUCKS_COUNT" (a path's current maximum).
std::string TrucksWithLevelCountKey(int32_t level);
std::string PathCurrentMaxTrucksCountKey(size_t pathIndex);

}  // namespace Pelmora::Constants

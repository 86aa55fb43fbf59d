#pragma once
// Persistent keys, animation parameter names and numeric constants shared by the whole game.

namespace Pelmora::Constants {

inline constexpr const char* LEVEL = "Level";
inline constexpr const char* TOTAL_LEVEL = "Total_Level";
inline constexpr const char* CURRENCY = "Currency";
inline constexpr const char* IS_FIRST_PLAY = "IS_FIRST_PLAY";
inline constexpr float GIZMO_SPHERE_RADIUS = 0.1f;
inline constexpr const char* TIER = "Tier";
inline constexpr const char* IS_RUN = "IsRun";
inline constexpr const char* IS_ATTACK = "IsAttack";
inline constexpr int LEVEL_NOT_EXIST_ID = -1;
inline constexpr int LEVEL_1_IDS_STARTS_FROM = 0;
inline constexpr int LEVEL_2_IDS_STARTS_FROM = 30;
inline constexpr int LEVEL_3_IDS_STARTS_FROM = 60;
inline constexpr int LEVEL_4_IDS_STARTS_FROM = 90;
inline constexpr int LEVEL_5_IDS_STARTS_FROM = 120;
inline constexpr int MERGE_COUNT = 3;
inline constexpr const char* TIER_01_MERGE_LEVEL = "TIER_01_MERGE_LEVEL";
inline constexpr const char* TIER_02_MERGE_LEVEL = "TIER_02_MERGE_LEVEL";
inline constexpr const char* TIER_03_MERGE_LEVEL = "TIER_03_MERGE_LEVEL";
inline constexpr const char* TIER_04_MERGE_LEVEL = "TIER_04_MERGE_LEVEL";
inline constexpr const char* TRUCK_SPAWN_LEVEL = "TRUCK_SPAWN_LEVEL";
inline constexpr const char* INCOME_LEVEL = "INCOME_LEVEL";
inline constexpr const char* ARENA_LEVEL = "ARENA_LEVEL";

// The first ID of a dragon level's block, less one: (level - 1) * 30 for levels 1..5, otherwise
// LEVEL_NOT_EXIST_ID.
constexpr int GetIDStartIndexByLevel(int level) {
  return level >= 1 && level <= 5 ? (level - 1) * 30 : LEVEL_NOT_EXIST_ID;
}

}  // namespace Pelmora::Constants

#pragma once
// GameStatistics: what the player has done over every session, kept in the save under one key
// ("STATISTICS") as a line of name=value fields separated by ';'. Fields this version does not
// know are skipped when read (a later version may add some); a known field that does not read
// as its number is an error naming the key, the field and the text.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Pelmora::Economy {

inline constexpr const char* kStatisticsKey = "STATISTICS";

struct GameStatistics {
  double timePlayed = 0;            // seconds of real time in the game, every session
  int64_t sessions = 0;             // game starts
  double moneyEarned = 0;           // money paid by money points (and earned away)
  double moneySpent = 0;            // money paid for purchases
  int64_t payments = 0;             // income payments
  int64_t dragonsBought = 0;        // add-dragon purchases
  int64_t incomeUpgrades = 0;       // income purchases
  int64_t arenaUpgrades = 0;        // arena purchases
  std::array<int64_t, 4> merges{};  // merge purchases by the tier merged: tier 1 (into 2) .. tier 4
  int32_t highestTier = 0;          // the highest dragon tier owned so far; 0 before the first
  double boostTime = 0;             // seconds of real time with the boost on
  double timeAway = 0;              // seconds between sessions counted for away earnings
  double earnedAway = 0;            // money earned while away
  int64_t firstPlayed = 0;          // seconds since 1970 (UTC) of the first session; 0 unknown

  // The stored text.
  std::string Encode() const;
  // Reads a stored text; throws std::invalid_argument naming the field at fault.
  static GameStatistics Decode(std::string_view text);

  // The statistics as people read them, label and value, in a fixed order (money in the current
  // notation of the money texts, times as "1h 05m", the date as "2026-12-25").
  std::vector<std::pair<std::string, std::string>> Lines() const;

  bool operator==(const GameStatistics&) const = default;
};

// Seconds as "45s", "12m 05s", "3h 07m".
std::string DurationText(double seconds);

}  // namespace Pelmora::Economy

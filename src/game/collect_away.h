#pragma once
// Collecting the earnings of the time away (hud/offline_earnings.h shows them) as a command: the
// money that waits in the save goes into the wallet, the waiting earnings are cleared and the
// wall-clock time is written, all in one transaction, so that a game ended at any moment has
// either collected them once or still has them waiting.

#include <string>

#include "game/command.h"

// Store keys: the wall-clock time of the last save (seconds since 1970 UTC, as text), and the
// earnings shown and not yet collected (seconds away and money, as text; "0" when none).
namespace Pelmora::Constants {
inline constexpr const char* LAST_SAVE_TIME = "LAST_SAVE_TIME";
inline constexpr const char* OFFLINE_PENDING_SECONDS = "OFFLINE_PENDING_SECONDS";
inline constexpr const char* OFFLINE_PENDING_AMOUNT = "OFFLINE_PENDING_AMOUNT";
}  // namespace Pelmora::Constants

// Earnings of time away that wait to be collected.
struct AwayEarnings {
  double seconds = 0;  // time away they stand for; 0 when none wait
  double amount = 0;   // money

  bool waiting() const { return seconds > 0; }
  // Writes them, and `now` as the time of the last save, to the store (committed with the
  // action or frame under way).
  void Write(double now) const;
  // The earnings waiting in the save; none when the keys are absent or do not read.
  static AwayEarnings Read();
};

// Seconds as the store keeps them ("1800007200.000").
std::string WallTimeText(double seconds);

class CollectAwayCommand {
 public:
  // `waiting` is cleared by Apply; `now` is the wall clock (seconds since 1970 UTC).
  CollectAwayCommand(AwayEarnings& waiting, double now) : _waiting(waiting), _now(now) {}
  // Missing when nothing waits; free (the price is 0).
  CommandQuery Query() const;
  // The money into the wallet, nothing left waiting, the time written.
  void Apply(const CommandQuery& query);

 private:
  AwayEarnings& _waiting;
  double _now;
};

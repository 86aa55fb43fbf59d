#pragma once
// The game in real time without a window: on a terminal a status line redrawn a few times a
// second and single keys for the buttons; without one, headless until it is told to stop.
// SIGINT and SIGTERM end it cleanly: the game quits at the end of the current frame (every
// save was already made when the progress changed).

#include <string>

#include "app/game_session.h"
#include "app/income_meter.h"

namespace Pelmora::App {

// The status line: money, income per minute, dragons per tier, the four buttons with price and
// state, the boost. `width` is the terminal's width in columns.
std::string StatusLine(GameSession& session, double incomePerMinute, size_t width);

// Runs one real-time frame of `seconds` and tells `income` what it earned. Money that a scene
// brings when it starts (a returning player's saved money, loaded by the HUD) is no income.
void StepAndMeasureIncome(GameSession& session, IncomeMeter& income, float seconds);

// SIGINT and SIGTERM ask the game to stop while one lives (made before the game loads, so that
// a signal during loading also ends it cleanly); the handlers before it come back afterwards.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  // Whether a signal arrived since it was made.
  static bool requested();
};

// Plays `session` in real time until the player quits (q) or a signal arrives (a StopSignals
// must live). With `interactive` false (no terminal) it reads no keys and prints nothing.
// Returns the exit code.
int PlayRealTime(GameSession& session, bool interactive);

}  // namespace Pelmora::App

#pragma once
// The game in real time without a window: on a terminal a status line redrawn a few times a
// second and single keys for the buttons; without one, headless until it is told to stop.
// SIGINT and SIGTERM end it cleanly: the game quits at the end of the current frame (every
// save was already made when the progress changed).

#include <string>

#include "app/game_session.h"

namespace Pelmora::App {

// The status line: money, income per minute, dragons per tier, the four buttons with price and
// state, the boost. `width` is the terminal's width in columns.
std::string StatusLine(GameSession& session, double incomePerMinute, size_t width);

// Plays `session` in real time until the player quits (q) or a signal arrives. With
// `interactive` false (no terminal) it reads no keys and prints nothing. Returns the exit code.
int PlayRealTime(GameSession& session, bool interactive);

}  // namespace Pelmora::App

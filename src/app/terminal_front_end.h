#pragma once
// The game in real time without a window. On a terminal: a small screen (it fits 80x24 and
// uses more rows when there are more) redrawn in place, only where it changed, and single keys
// for the buttons; with --plain or TERM=dumb the same screen as plain lines, printed when it
// changes, without cursor control. Without a terminal: headless until told to stop. SIGINT and
// SIGTERM end it cleanly: the game quits at the end of the current frame (every save was
// already made when the progress changed).

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/income_meter.h"

namespace Pelmora::App {

// Single keys without echo, from the moment it is made (before the game loads, so that keys
// pressed while it loads wait in the terminal's queue); the terminal is put back however the
// game ends. On a standard input that is no terminal it changes nothing.
class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // The next key pressed, or 0 when none is waiting. Esc is 27; the sequences of arrow and
  // function keys are read whole and give 0.
  static int ReadKey();

 private:
  bool _ok = false;
  struct Saved;
  std::unique_ptr<Saved> _saved;
};

// What the player looks at besides the game: a page over it.
enum class TerminalPage { None, Help, Statistics };

// What the screen shows that the scene does not: the page, the income and the recent events.
struct TerminalView {
  TerminalPage page = TerminalPage::None;
  double incomePerMinute = 0;      // money earned over the last minute
  std::deque<std::string> events;  // oldest first, at most kMaxEvents
  static constexpr size_t kMaxEvents = 12;
  // Adds an event, stamped with the game time ("1:05 bought a dragon").
  void Add(double seconds, const std::string& what);
};

// The screen's lines for a terminal of `width` x `height` (each line at most `width` - 1
// characters, at most `height` lines; the recent events give way first when rows are short).
std::vector<std::string> ScreenLines(GameSession& session, const TerminalView& view, size_t width, size_t height);

// What changed in the progress between two samples, as events ("bought a dragon", "merged three
// tier-1 dragons into a tier 2", "moved to arena 2", "income upgraded to level 3").
std::vector<std::string> ProgressEvents(const ProgressSample& before, const ProgressSample& after);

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

struct TerminalOptions {
  bool plain = false;                 // plain lines, no cursor control; false
  std::shared_ptr<RawTerminal> keys;  // made before loading; null: made when play starts
};

// Plays `session` in real time until the player quits (q) or a signal arrives (a StopSignals
// must live). With `interactive` false (no terminal) it reads no keys and prints nothing.
// Returns the exit code.
int PlayRealTime(GameSession& session, bool interactive, TerminalOptions options = {});

}  // namespace Pelmora::App

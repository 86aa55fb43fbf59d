#pragma once
// The autoplay bot: a player who looks at the HUD twice a second and presses what is lit.

#include <vector>

#include "app/command_line.h"
#include "app/script.h"

namespace Pelmora::App {

class GameSession;

class Bot {
 public:
  // Frames between two looks at the HUD; 30 (0.5 s).
  static constexpr int kFramesPerLook = 30;
  // Frames between two taps of the boost while tapping; 12 (0.2 s).
  static constexpr int kFramesPerTap = 12;
  // The greedy bot taps for the first kGreedyTapSeconds of every kGreedyTapPeriodSeconds.
  static constexpr int kGreedyTapSeconds = 10;
  static constexpr int kGreedyTapPeriodSeconds = 60;

  explicit Bot(BotKind kind) : _kind(kind) {}

  // Called once per frame, after the frame ran: presses play on the main menu, buys what can be
  // bought (merge first, then arena, add dragon, income; each as often as it stays lit) and
  // taps the boost as its kind does. Returns the buttons whose clicks were taken.
  std::vector<HudButton> Act(GameSession& session);
  // Boost taps the button took.
  int taps() const { return _taps; }

 private:
  BotKind _kind;
  long _frame = 0;
  int _taps = 0;
};

}  // namespace Pelmora::App

#pragma once
// The autoplay bot: a player who looks at the HUD twice a second and presses what is lit. It
// watches the money too: once the next arena costs no more than kSaveMinutes of its income, it
// saves for the arena and buys nothing else but merges.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/income_meter.h"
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
  // Minutes of income worth saving for the next arena; 15.
  static constexpr double kSaveMinutes = 15;

  explicit Bot(BotKind kind) : _kind(kind) {}

  // Called once per frame, after the frame ran: presses play on the main menu, buys what can be
  // bought (merge first, then arena, add dragon, income; each as often as it stays lit) and
  // taps the boost as its kind does. Returns the buttons whose clicks were taken.
  std::vector<HudButton> Act(GameSession& session);
  // Boost taps the button took.
  int taps() const { return _taps; }

  // For a simulation that jumps over frames (sim --fast): the frames from the frame after the
  // last one it saw until it starts or stops tapping the boost (-1: never); the buttons it would
  // press once lit, in its order (saving for the arena leaves some out); and `frames` frames
  // passed without it, in which the money went from `before` to `after` (its taps in them
  // counted as taken when `tapsTaken`); `moneyAt(k)`, when given, is the money k frames into
  // them (the last minute of them is read a second at a time).
  int64_t FramesUntilTapChange() const;
  // The frames k = after + 1 .. after + n after the last one played in which TapInJump(k)
  // surely does nothing (no tap of its is due), up to `limit`.
  int64_t FramesWithoutTaps(int64_t after, int64_t limit) const;
  // The frames from the frame after the last one seen to its last tap before it stops tapping
  // (-1: none ahead, or it never stops); the frame count it saw last.
  int64_t FramesToLastTap() const;
  // The frames from the frame after the last one seen (0) to the one in which its taps change
  // the boost's state (-1: not known): its next tap while the boost is off (arming it), the end
  // of the cool-down (`coolDownFrames`) after its last tap while it is on.
  int64_t FramesToSpeedChange(bool boosted, int64_t coolDownFrames) const;
  long frame() const { return _frame; }
  std::vector<HudButton> Wanted(GameSession& session);
  // Whether it saves for the arena now, and whether it would with `perMinute` of income.
  bool Saving(GameSession& session);
  bool SavingAt(GameSession& session, double perMinute);
  // The frames from the next on, no more than `frames`, over which its saving stays as it is
  // whatever the frames' looks see, with `earned(k)` the money of the first k of them: the first
  // minute, in which its meter still holds seconds from before them (a pause in the income there,
  // as in an arena move, can turn the saving off and on again); after it, the frames' own money
  // alone, which the caller bounds.
  int64_t FramesSavingHolds(GameSession& session, int64_t frames, const std::function<double(int64_t)>& earned);
  // The frames FramesSavingHolds bounds itself, at the least: the first minute but the second
  // under way.
  static constexpr int64_t kSavingBoundedFrames = 59 * 60;
  // The taps it takes after the k-th frame of a jump (1 the first), as after a frame it saw:
  // false, taking none, where its tap would change the speed (the boost neither on nor locked),
  // which a jump leaves to a frame played.
  bool TapInJump(GameSession& session, int64_t k);
  // `frames` frames passed at once (a jump): its clock and, with `tapsTaken`, its taps on; its meter
  // of income hears the money as the frames had it (`before` where they began, `moneyAt(k)` after
  // the k-th).
  void Skip(int64_t frames, double before, bool tapsTaken, const std::function<double(int64_t)>& moneyAt);

  // The amount a price text of the HUD stands for ("950", "2.5K", "1.2M", "3aa"); nothing when
  // it is no price.
  static std::optional<double> ParsePrice(const std::string& text);

 private:
  bool Tapping(long frame) const;

  BotKind _kind;
  IncomeMeter _income;
  long _frame = 0;
  long _lastTap = -1;
  int _taps = 0;
};

}  // namespace Pelmora::App

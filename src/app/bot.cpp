#include "app/bot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/game_session.h"

namespace Pelmora::App {

std::optional<double> Bot::ParsePrice(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  std::string suffix(end, text.data() + text.size());
  int groups = 0;
  if (suffix.empty()) {
    groups = 0;
  } else if (suffix == "K") {
    groups = 1;
  } else if (suffix == "M") {
    groups = 2;
  } else if (suffix == "B") {
    groups = 3;
  } else if (suffix == "T") {
    groups = 4;
  } else if (suffix.size() == 2 && suffix[0] >= 'a' && suffix[0] <= 'z' && suffix[1] >= 'a' && suffix[1] <= 'z') {
    groups = 5 + (suffix[0] - 'a') * 26 + (suffix[1] - 'a');
  } else {
    return std::nullopt;
  }
  return value * std::pow(1000.0, groups);
}

bool Bot::Tapping(long frame) const {
  switch (_kind) {
    case BotKind::Idle: return false;
    case BotKind::Tapper: return true;
    case BotKind::Greedy: return (frame / 60) % kGreedyTapPeriodSeconds < kGreedyTapSeconds;
  }
  return false;
}

int64_t Bot::FramesUntilTapChange() const {
  if (_kind != BotKind::Greedy) return -1;
  const bool now = Tapping(_frame + 1);
  // The greedy bot's taps follow whole seconds: look a second at a time, then frame by frame.
  long f = _frame + 1;
  while (Tapping(f + 60) == now) f += 60;
  while (Tapping(f) == now) ++f;
  return f - (_frame + 1);
}

int64_t Bot::FramesWithoutTaps(int64_t after, int64_t limit) const {
  if (_kind == BotKind::Idle) return limit;
  static_assert(60 % kFramesPerTap == 0, "a second holds whole taps");
  const long from = _frame + static_cast<long>(after);
  // The first frame of a tap after `from`; outside a series, the greedy bot's next series begins
  // with the next period (the seconds left in this one are past its taps).
  long f = (from + kFramesPerTap) / kFramesPerTap * kFramesPerTap;
  if (!Tapping(f)) f = (f / 60 / kGreedyTapPeriodSeconds + 1) * kGreedyTapPeriodSeconds * 60;
  return std::min<int64_t>(limit, f - from - 1);
}

int64_t Bot::FramesToLastTap() const {
  const int64_t change = FramesUntilTapChange();
  if (change < 0 || !Tapping(_frame + 1)) return -1;
  const long end = _frame + 1 + static_cast<long>(change);  // the first frame without taps
  const long last = (end - 1) / kFramesPerTap * kFramesPerTap;
  return last >= _frame + 1 ? last - (_frame + 1) : -1;
}

int64_t Bot::FramesToSpeedChange(bool boosted, int64_t coolDownFrames) const {
  if (_kind == BotKind::Idle) return -1;
  if (!boosted) return FramesWithoutTaps(0, std::numeric_limits<int32_t>::max());
  // The tapper keeps it on; the greedy bot's boost runs out a cool-down after the last tap of
  // its series (of the series just ended, the last the boost took).
  if (_kind == BotKind::Tapper) return -1;
  if (const int64_t last = FramesToLastTap(); last >= 0) return last + coolDownFrames;
  if (_lastTap < 0) return -1;
  return std::max<int64_t>(0, _lastTap + coolDownFrames - (_frame + 1));
}

bool Bot::Saving(GameSession& session) { return SavingAt(session, _income.perMinute()); }

bool Bot::SavingAt(GameSession& session, double perMinute) {
  ButtonView arena = session.View(HudButton::Arena);
  return arena.state != ButtonShows::Maxed && arena.refusal != Refusal::Missing &&
         arena.price <= kSaveMinutes * perMinute;
}

int64_t Bot::FramesSavingHolds(GameSession& session, int64_t frames, const std::function<double(int64_t)>& earned) {
  ButtonView arena = session.View(HudButton::Arena);
  if (arena.state == ButtonShows::Maxed || arena.refusal == Refusal::Missing) return frames;
  const bool saving = arena.price <= kSaveMinutes * _income.perMinute();
  // After the frame `close` + 60 j (j = 0, 1, ...) the meter has closed j + 1 seconds of them:
  // it holds the newest 59 - j seconds from before, the second being filled then, and their
  // money up to that frame. Bounded ten seconds at a time.
  const int64_t close = std::max<int64_t>(1, std::llround((1.0 - _income.secondGone()) * 60));
  constexpr int kChunk = 10;
  int64_t from = 0;  // the frames bounded so far
  for (int j = 0; j < 60 && from < frames; j += kChunk) {
    // The frames from + 1 .. to, after which j .. j + kChunk - 1 seconds have closed.
    const int64_t to = std::min<int64_t>(frames, close + 60 * (j + kChunk - 1) - 1);
    const double low = _income.Newest(60 - (j + kChunk - 1)) + (j > 0 ? earned(close + 60 * (j - 1)) : 0.0);
    const double high = _income.Newest(60 - j) + _income.current() + earned(to);
    // (With room for the rounding of the meter's own sum.)
    if (saving ? arena.price > kSaveMinutes * low * (1 - 1e-9) : arena.price <= kSaveMinutes * high * (1 + 1e-9))
      return from;
    from = to;
  }
  return frames;
}

std::vector<HudButton> Bot::Wanted(GameSession& session) {
  bool saving = Saving(session);
  std::vector<HudButton> wanted;
  for (HudButton b : {HudButton::Merge, HudButton::Arena, HudButton::AddDragon, HudButton::Income}) {
    if (!(saving && (b == HudButton::AddDragon || b == HudButton::Income))) wanted.push_back(b);
  }
  return wanted;
}

bool Bot::TapInJump(GameSession& session, int64_t k) {
  const long f = _frame + static_cast<long>(k);
  if (!Tapping(f) || f % kFramesPerTap != 0) return true;
  // Locked, the boost refuses the tap as a frame played would (the button still takes it).
  if (const std::string boost = session.BoostState(); boost != "on" && boost != "locked") return false;
  if (session.TapBoost()) {
    ++_taps;
    _lastTap = f;
  }
  return true;
}

void Bot::Skip(int64_t frames, double before, bool tapsTaken, const std::function<double(int64_t)>& moneyAt) {
  if (frames <= 0) return;
  for (long f = _frame + 1; tapsTaken && f <= _frame + frames; ++f) {
    if (f % kFramesPerTap == 0 && Tapping(f)) ++_taps;
  }
  _frame += frames;
  _income.Reset(before);
  ObserveFrames(_income, frames, moneyAt);
}

std::vector<HudButton> Bot::Act(GameSession& session) {
  std::vector<HudButton> bought;
  ++_frame;
  _income.Observe(session.Money(), 1.0 / 60);
  bool tapping = Tapping(_frame);
  if (tapping && _frame % kFramesPerTap == 0 && session.TapBoost()) {
    ++_taps;
    _lastTap = _frame;
  }
  if (_frame % kFramesPerLook != 0) return bought;

  const std::string state = session.GameState();
  if (state == "MainMenu") session.Click(HudButton::Play);
  if (state == "Victory") {
    // The village is won: on to the next one, as a player would.
    session.Click(HudButton::NextVillage);
    return bought;
  }
  bool saving = Saving(session);
  // A purchase changes the money and so every button; look again after each. The bound keeps
  // a button that stays lit after its click from holding the bot forever.
  for (int purchases = 0; purchases < 50; ++purchases) {
    bool clicked = false;
    for (HudButton b : {HudButton::Merge, HudButton::Arena, HudButton::AddDragon, HudButton::Income}) {
      if (saving && (b == HudButton::AddDragon || b == HudButton::Income)) continue;
      if (session.View(b).state == ButtonShows::Active && session.Click(b)) {
        bought.push_back(b);
        clicked = true;
        _income.Reset(session.Money());
        break;
      }
    }
    if (!clicked) break;
  }
  return bought;
}

}  // namespace Pelmora::App

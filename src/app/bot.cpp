#include "app/bot.h"

#include <charconv>
#include <cmath>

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

std::vector<HudButton> Bot::Act(GameSession& session) {
  std::vector<HudButton> bought;
  ++_frame;
  _income.Observe(session.Money(), 1.0 / 60);
  bool tapping = false;
  switch (_kind) {
    case BotKind::Idle: break;
    case BotKind::Tapper: tapping = true; break;
    case BotKind::Greedy: tapping = (_frame / 60) % kGreedyTapPeriodSeconds < kGreedyTapSeconds; break;
  }
  if (tapping && _frame % kFramesPerTap == 0 && session.TapBoost()) ++_taps;
  if (_frame % kFramesPerLook != 0) return bought;

  const std::string state = session.GameState();
  if (state == "MainMenu") session.Click(HudButton::Play);
  if (state == "Victory") {
    // The village is won: on to the next one, as a player would.
    session.Click(HudButton::NextVillage);
    return bought;
  }
  ButtonView arena = session.View(HudButton::Arena);
  bool saving = arena.state != ButtonShows::Maxed && arena.refusal != Refusal::Missing &&
                arena.price <= kSaveMinutes * _income.perMinute();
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

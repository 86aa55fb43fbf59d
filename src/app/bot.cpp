#include "app/bot.h"

#include "app/game_session.h"

namespace Pelmora::App {

std::vector<HudButton> Bot::Act(GameSession& session) {
  std::vector<HudButton> bought;
  ++_frame;
  bool tapping = false;
  switch (_kind) {
    case BotKind::Idle: break;
    case BotKind::Tapper: tapping = true; break;
    case BotKind::Greedy: tapping = (_frame / 60) % kGreedyTapPeriodSeconds < kGreedyTapSeconds; break;
  }
  if (tapping && _frame % kFramesPerTap == 0 && session.TapBoost()) ++_taps;
  if (_frame % kFramesPerLook != 0) return bought;

  if (session.GameState() == "MainMenu") session.Click(HudButton::Play);
  // A purchase changes the money and so every button; look again after each. The bound keeps
  // a button that stays lit after its click from holding the bot forever.
  for (int purchases = 0; purchases < 50; ++purchases) {
    bool clicked = false;
    for (HudButton b : {HudButton::Merge, HudButton::Arena, HudButton::AddDragon, HudButton::Income}) {
      if (session.View(b).state == "active" && session.Click(b)) {
        bought.push_back(b);
        clicked = true;
        break;
      }
    }
    if (!clicked) break;
  }
  return bought;
}

}  // namespace Pelmora::App

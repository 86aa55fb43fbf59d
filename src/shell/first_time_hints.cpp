/*
 * Shows short hints during play, one at a time and each marked as seen in the saved preferences.
 * Update polls: it either ages the hint on screen or looks for the first unseen one whose
 * condition in Due holds, then hands it to Show. Due reads the state of the HUD's buttons, the
 * boost and the `_paid` flag, which the money listener from Start sets. The `_seen` bit mask, one
 * bit per hint, ties these steps together.
 */
#include "shell/first_time_hints.h"

#include "economy/progress.h"
#include "hud/global_speed_changer.h"
#include "hud/money_counter.h"
#include "hud/purchase_buttons.h"
#include "platform/engine/fields.h"
#include "platform/engine/game_object.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/time.h"
#include "shell/game_manager.h"

namespace Pelmora::Managers {

using Platform::PrefsStore;

namespace {
// One bit for each hint value from 0 up; a count of 5 would give 31.
constexpr int32_t kAllSeen = (1 << kHintCount) - 1;

bool Shown(const Platform::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
}  // namespace

const char* HintName(Hint hint) {
  switch (hint) {
    case Hint::FirstDragon: return "first-dragon";
    case Hint::Merge: return "merge";
    case Hint::ArenaFull: return "arena-full";
    case Hint::Boost: return "boost";
    case Hint::Fire: return "fire";
  }
  return "";
}

const char* HintText(Hint hint) {
  switch (hint) {
    case Hint::FirstDragon: return "Buy a dragon: every dragon pays at each coin it passes.";
    case Hint::Merge: return "Three dragons of a kind can merge into one of the next tier.";
    case Hint::ArenaFull: return "The arena is full: upgrade the arena to make room.";
    case Hint::Boost: return "Tap quickly to boost: everything speeds up while you tap.";
    case Hint::Fire: return "Fire spreads over the village after the first payment.";
  }
  return "";
}

void FirstTimeHints::Awake() {
  // Masking drops stored bits that belong to no hint, so the comparison with kAllSeen in Update
  // stays exact.
  _seen = PrefsStore::GetInt(kHintsSeenKey, 0) & kAllSeen;
  if (hintPanel) hintPanel->SetActive(false);
}

void FirstTimeHints::Start() {
  if (dismissButton) _dismiss = dismissButton->onClick.Add([this] { Dismiss(); }, this);
  if (dismissAllButton) _dismissAll = dismissAllButton->onClick.Add([this] { DismissAll(); }, this);
  if (MoneyCounter* counter = moneyCounter.Get()) {
    // Taken before listening, so money already held does not count as a payment.
    _lastMoney = counter->Money();
    _money = counter->OnMoneyAmountChanged.Add(
        [this] {
          MoneyCounter* c = moneyCounter.Get();
          // Only a rise counts, measured from the last reported amount: 100 to 80 is spending, and
          // 80 to 90 afterwards sets `_paid`. Nothing here clears the flag again.
          if (c && c->Money() > _lastMoney) _paid = true;
          if (c) _lastMoney = c->Money();
        },
        this);
  }
}

// A missing reference makes its hint not due rather than failing. FirstDragon and ArenaFull test
// the same arena text in opposite ways, so they are never due together.
bool FirstTimeHints::Due(Hint hint) const {
  switch (hint) {
    case Hint::FirstDragon: {
      AddTrackButton* b = addTrackButton.Get();
      return b && b->button && b->button->interactable && !Shown(b->cannotbeActiveBecauseOfArenaText.Get());
    }
    case Hint::Merge: {
      MergeButton* b = mergeButton.Get();
      return b && b->button && Shown(b->button.Get()) && !Shown(b->cannotbeActiveBecauseOfNoPairText.Get());
    }
    case Hint::ArenaFull: {
      AddTrackButton* b = addTrackButton.Get();
      return b && Shown(b->cannotbeActiveBecauseOfArenaText.Get());
    }
    case Hint::Boost: {
      GlobalSpeedChanger* g = boost.Get();
      return g && !g->dontChangeSpeed() && _inGame >= boostAfter;
    }
    case Hint::Fire: return _paid;
  }
  return false;
}

void FirstTimeHints::Update() {
  float dt = Platform::Time::unscaledDeltaTime();
  GameManager* manager = GameManager::Instance();
  bool inGame = manager && manager->State() == GameState::Game;
  // A hint on screen is handled before the game state is looked at, so it still times out when
  // play has stopped. The return also keeps `_inGame` from growing meanwhile and leaves the next
  // hint to a later frame.
  if (_current >= 0) {
    _shownFor += dt;
    if (_shownFor >= showSeconds) Dismiss();
    return;
  }
  if (!inGame || _seen == kAllSeen) return;
  _inGame += dt;
  // The enum's order is the priority: when several hints are due, the lowest value is shown and
  // the others wait.
  for (int i = 0; i < kHintCount; ++i) {
    Hint hint = static_cast<Hint>(i);
    if (!Seen(hint) && Due(hint)) {
      Show(hint);
      return;
    }
  }
}

void FirstTimeHints::Show(Hint hint) {
  _current = static_cast<int32_t>(hint);
  _shownFor = 0;
  // Marked and committed when shown, not when dismissed, so quitting with the hint still open does
  // not bring it back next time.
  _seen |= 1 << static_cast<int>(hint);
  PrefsStore::SetInt(kHintsSeenKey, _seen);
  Progress::Commit();
  if (hintText) hintText->text = HintText(hint);
  if (hintPanel) hintPanel->SetActive(true);
}

void FirstTimeHints::Dismiss() {
  // -1 stands for no hint on screen and lets Update search again; calling this with none showing
  // changes nothing that matters.
  _current = -1;
  if (hintPanel) hintPanel->SetActive(false);
}

void FirstTimeHints::DismissAll() {
  // With every bit set, Update returns before its search, including for hints that were never
  // shown.
  _seen = kAllSeen;
  PrefsStore::SetInt(kHintsSeenKey, _seen);
  Progress::Commit();
  Dismiss();
}

void FirstTimeHints::DeclareFields(Platform::FieldVisitor& fields) {
  fields("addTrackButton", addTrackButton);
  fields("mergeButton", mergeButton);
  fields("moneyCounter", moneyCounter);
  fields("boost", boost);
  fields("hintPanel", hintPanel);
  fields("hintText", hintText);
  fields("dismissButton", dismissButton);
  fields("dismissAllButton", dismissAllButton);
  fields("showSeconds", showSeconds);
  fields("boostAfter", boostAfter);
}

}  // namespace Pelmora::Managers

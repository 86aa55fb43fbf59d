/*
 * Moves the game between states and tells listeners about it. Start prepares the frame rate and
 * the first-play report, then enters MainMenu through ChangeState, the one place that writes the
 * state. The two events are file-level objects, so listeners survive a change of manager and go
 * only when they unsubscribe or the engine's reset hook clears them.
 */
#include "shell/game_manager.h"

#include <stdexcept>

#include "analytics/custom_analytics.h"
#include "core/constants.h"
#include "platform/engine/engine.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/time.h"

namespace Pelmora::Managers {

using Platform::Event;
using Platform::Log;

namespace {
Event<GameState> beforeStateChanged;
Event<GameState> afterStateChanged;
const bool kResetHooked = Platform::Engine::AddResetHook([] {
  beforeStateChanged.Clear();
  afterStateChanged.Clear();
});

// The village of the first play goes to the analytics component; a scene without one gets a
// warning instead of a crash.
void ReportFirstVillage(const GameManager& manager) {
  if (Ads::CustomAnalytics* analytics = Ads::CustomAnalytics::Analytics()) {
    analytics->ChangeVillageTo(0);
  } else {
    Log::Warning("No analytics component in the scene: the first play's village 0 is not reported", &manager);
  }
}
}  // namespace

Event<GameState>& GameManager::OnBeforeStateChanged() {
  (void)kResetHooked;
  return beforeStateChanged;
}

Event<GameState>& GameManager::OnAfterStateChanged() { return afterStateChanged; }

void GameManager::ChangeState(GameState newState) {
  if (!beforeStateChanged.Empty()) beforeStateChanged.Raise(newState);
  // Assigned between the two events: a listener of the first still reads the old State(), a
  // listener of the second reads the new one.
  _state = newState;
  if (!IsDefined(newState)) {
    throw std::out_of_range("newState: " + ToString(newState) + " is not a GameState");
  }
  if (!afterStateChanged.Empty()) afterStateChanged.Raise(newState);
  // Logged last, so if an after-listener calls ChangeState itself, the inner change is logged
  // before the outer one.
  Log::Info("<color=green>New state: " + ToString(newState) + "</color>", this);
}

void GameManager::Start() {
  Platform::Time::setTargetFrameRate(60);
  if (!Platform::PrefsStore::HasKey(Constants::IS_FIRST_PLAY)) ReportFirstVillage(*this);
  ChangeState(GameState::MainMenu);
}

}  // namespace Pelmora::Managers

/*
 * Works out the statistics from clicks and money changes: a click leaves a pending purchase, and
 * the next counted fall of the money is booked to it. Awake subscribes to the buttons, Start loads
 * the record and then listens to the money, and Update adds up time. Write only puts the record
 * into the store; Start and Update commit it themselves, while a money change leaves the commit to
 * others. Once _broken is set, no statistic is added or written, so the unreadable record stays as
 * it was.
 */
#include "shell/statistics_recorder.h"

#include <algorithm>

#include "core/constants.h"
#include "economy/progress.h"
#include "effects/global_speed_controller.h"
#include "hud/base_core_button.h"
#include "hud/money_counter.h"
#include "platform/engine/fields.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/time.h"
#include "platform/time/wall_clock.h"
#include "world/tracks_merge_controller.h"

namespace Pelmora::Managers {

using Economy::GameStatistics;
using Platform::PrefsStore;

void StatisticsRecorder::Awake() {
  // Before the HUD controller's own listeners (added when it starts), so that a purchase is
  // known by the time its price is charged.
  auto watch = [&](Platform::Ref<BaseCoreButton>& button, Purchase purchase) {
    if (BaseCoreButton* b = button.Get())
      _subscriptions.push_back(b->SubscribeOnClick([this, purchase] { Clicked(purchase); }, this));
  };
  watch(addTrackButton, Purchase::Dragon);
  watch(incomeButton, Purchase::Income);
  watch(arenaButton, Purchase::Arena);
  watch(mergeButton, Purchase::Merge);
}

void StatisticsRecorder::Start() {
  if (PrefsStore::HasKey(Economy::kStatisticsKey)) {
    try {
      _stats = GameStatistics::Decode(PrefsStore::GetString(Economy::kStatisticsKey));
    } catch (const std::invalid_argument& e) {
      _broken = true;
      Platform::Log::Warning(std::string("The statistics in the save cannot be read and are left as they are; this "
                                         "session keeps none: ") +
                                 e.what(),
                             this);
      // Leaving here skips the session count, the money subscription and the first write, and
      // _started stays false, so Update does nothing either.
      return;
    }
  }
  ++_stats.sessions;
  // Zero means no first play is recorded yet; once set, the time is kept.
  if (_stats.firstPlayed == 0) _stats.firstPlayed = static_cast<int64_t>(Platform::WallClock::Now());
  // Searches from the top tier down and stops at the first one with a dragon in the save. With 2
  // recorded and a tier-4 dragon as the highest saved, the record becomes 4; tiers at or below the
  // recorded one are not looked up.
  for (int32_t level = Constants::TIER_COUNT; level > _stats.highestTier; --level) {
    if (PrefsStore::GetInt(Constants::TrucksWithLevelCountKey(level), 0) > 0) {
      _stats.highestTier = level;
      break;
    }
  }
  if (MoneyCounter* counter = moneyCounter.Get()) {
    // The starting balance must be known before listening, or the first change would be measured
    // from 0 and the saved money counted as earned.
    _lastMoney = counter->Money();
    _subscriptions.push_back(counter->OnMoneyAmountChanged.Add<&StatisticsRecorder::OnMoneyChanged>(this));
  }
  _started = true;
  Write();
  Progress::Commit();
}

void StatisticsRecorder::Update() {
  if (!_started || _broken) return;
  // Unscaled time, so that a changed time scale does not stretch or shrink the time played.
  float dt = Platform::Time::unscaledDeltaTime();
  _stats.timePlayed += dt;
  if (GlobalSpeedController::SpeedModifier() > 1.0f) _stats.boostTime += dt;
  _sinceWrite += dt;
  if (_sinceWrite >= writeInterval) {
    Write();
    Progress::Commit();
  }
}

void StatisticsRecorder::Clicked(Purchase purchase) {
  _pending = purchase;
  TracksMergeController* merge = mergeController.Get();
  // Read at the click, before the charge is seen. Without a controller it is 0, which
  // OnMoneyChanged does not count as a merge.
  _pendingMergeLevel = merge ? merge->CurrentMergeLevel() : 0;
}

void StatisticsRecorder::Uncounted(const std::function<void()>& change) {
  // The old value is put back afterwards, so a nested call does not turn counting on again for the
  // rest of the outer one.
  bool was = _uncounted;
  _uncounted = true;
  change();
  _uncounted = was;
  if (MoneyCounter* counter = moneyCounter.Get()) _lastMoney = counter->Money();
}

void StatisticsRecorder::RecordAway(double seconds, double money) {
  if (_broken) return;
  if (seconds > 0) _stats.timeAway += seconds;
  if (money > 0) _stats.earnedAway += money;
}

void StatisticsRecorder::OnMoneyChanged() {
  MoneyCounter* counter = moneyCounter.Get();
  if (!counter || _broken) return;
  double now = counter->Money();
  double change = now - _lastMoney;
  // Moved on before the early return below, so an uncounted change is not added to the next
  // counted one.
  _lastMoney = now;
  if (_uncounted || change == 0) return;
  if (change > 0) {
    _stats.moneyEarned += change;
    ++_stats.payments;
    // A click that charged nothing is forgotten at the next payment, so a later fall of the money
    // is not booked to it.
    _pending = Purchase::None;
  } else {
    // The change is negative here: a fall from 100 to 70 gives -30 and adds 30 to the money spent.
    _stats.moneySpent -= change;
    switch (_pending) {
      case Purchase::Dragon:
        ++_stats.dragonsBought;
        _stats.highestTier = std::max(_stats.highestTier, 1);
        break;
      case Purchase::Income: ++_stats.incomeUpgrades; break;
      case Purchase::Arena: ++_stats.arenaUpgrades; break;
      case Purchase::Merge:
        // Levels 1 to 4 use slots 0 to 3, and a merge yields the next tier: level 2 counts in
        // merges[1] and makes the highest tier at least 3.
        if (_pendingMergeLevel >= 1 && _pendingMergeLevel <= 4) {
          ++_stats.merges[static_cast<size_t>(_pendingMergeLevel - 1)];
          _stats.highestTier = std::max(_stats.highestTier, _pendingMergeLevel + 1);
        }
        break;
      case Purchase::None: break;
    }
    _pending = Purchase::None;
  }
  Write();
}

void StatisticsRecorder::Write() {
  if (_broken) return;
  PrefsStore::SetString(Economy::kStatisticsKey, _stats.Encode());
  _sinceWrite = 0;
}

void StatisticsRecorder::DeclareFields(Platform::FieldVisitor& fields) {
  fields("moneyCounter", moneyCounter);
  fields("addTrackButton", addTrackButton);
  fields("incomeButton", incomeButton);
  fields("arenaButton", arenaButton);
  fields("mergeButton", mergeButton);
  fields("mergeController", mergeController);
  fields("writeInterval", writeInterval);
}

}  // namespace Pelmora::Managers

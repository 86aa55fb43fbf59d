/*
 * Turns wall-clock time away into money that waits to be collected. Start reads what was left
 * uncollected, measures the gap since the stored time and gives it to Earn; Update does the same
 * with a forward jump between two frames. Earn runs the forecast, adds the result to _waiting and
 * saves it with the new time, Show puts it on the panel, and Collect hands it to the collect
 * command. _lastWall serves to detect jumps, while _lastStamp limits how often the time is stored.
 */
#include "hud/offline_earnings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "analytics/custom_analytics.h"
#include "core/math_helper.h"
#include "economy/game_statistics.h"
#include "economy/progress.h"
#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs_store.h"
#include "platform/time/wall_clock.h"
#include "world/add_money_point.h"
#include "world/path_course.h"

using namespace Pelmora::Platform;
using Pelmora::HCPelmoraCore::MathHelper;

namespace {

constexpr float kFrameSeconds = 1.0f / 60;

// The whole text must be one finite number: "12x" fails because parsing stops before its end, and
// "inf" or "nan", which from_chars accepts, fail the last test.
bool ParseSeconds(const std::string& text, double& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool IsMoneyPoint(const PathPoint& point) { return dynamic_cast<const AddMoneyPoint*>(&point) != nullptr; }

}  // namespace

const OfflineRules& OfflineEarnings::Rules() const {
  // A static, so the returned reference stays valid after the call.
  static const OfflineRules defaults;
  return offlineData ? *offlineData : defaults;
}

double OfflineEarnings::AwaySeconds(const std::string& stored, double now, const OfflineRules& rules,
                                    std::string& note) {
  note.clear();
  if (stored.empty()) return 0;
  double then = 0;
  if (!ParseSeconds(stored, then)) {
    note = "Away time: the stored time of the last save is unreadable; counted as no time away";
    return 0;
  }
  double away = now - then;
  if (away < 0) {
    note = "Away time: the clock is " + DurationText(-away) + " behind the last save; counted as no time away";
    return 0;
  }
  // With a minimum of 60 s and a cap of 2 hours, 59 s counts as 0, 60 s as 60 and 10000 s as 7200.
  if (away < rules.minimumSeconds) return 0;
  return std::min(away, rules.capHours * 3600);
}

std::string OfflineEarnings::DurationText(double seconds) { return Pelmora::Economy::DurationText(seconds); }

void OfflineEarnings::Start() {
  if (collectButton) _collectClicked = collectButton->onClick.Add<&OfflineEarnings::OnCollectClicked>(this);
  // Earnings shown before and never collected (the game ended first) wait still.
  _waiting = AwayEarnings::Read();
  const double now = WallClock::Now();
  // Must be set before the first Update, which would otherwise take the whole clock value as a
  // jump and earn for it.
  _lastWall = now;
  std::string note;
  double away = AwaySeconds(PrefsStore::GetString(LAST_SAVE_TIME), now, Rules(), note);
  if (!note.empty()) Log::Warning(note, this);
  if (away > 0) {
    // The dragons were just rebuilt: no trigger pass has seen them yet.
    Earn(away, 0);
  } else {
    // Earn stores the time itself; without it the time is stored here, so a gap below the minimum
    // is dropped and not added to the next one.
    StampTime(now);
    Progress::Commit();
  }
  if (_waiting.waiting()) Show();
}

void OfflineEarnings::Update() {
  const double now = WallClock::Now();
  const double jump = now - _lastWall;
  _lastWall = now;
  if (jump < -1) {
    Log::Warning("Away time: the clock went back by " + DurationText(-jump) + "; the stored time follows it", this);
    StampTime(now);
    return;
  }
  // The fixed one-second floor keeps a minimum of 0 in the rules from making ordinary frames count
  // as time away.
  if (jump >= Rules().minimumSeconds && jump >= 1) {
    Earn(std::min(jump, Rules().capHours * 3600), 2);
    Show();
    return;
  }
  // The time goes with the game's next commit; a second's precision is enough.
  if (std::fabs(now - _lastStamp) >= 1) StampTime(now);
}

void OfflineEarnings::OnApplicationQuit() {
  StampTime(WallClock::Now());
  Progress::Commit();
}

void OfflineEarnings::StampTime(double now) {
  _lastStamp = now;
  PrefsStore::SetString(LAST_SAVE_TIME, WallTimeText(now));
}

void OfflineEarnings::Earn(double seconds, int trailFrames) {
  double amount = 0;
  PathesData* set = spawner ? spawner->CurrentPathes() : nullptr;
  // Without a path set or incomes the amount stays 0, but the seconds are still added and saved.
  if (set && balanceManager) {
    Pelmora::Away::ArenaSnapshot snap = Pelmora::Away::SnapshotOf(*set, IsMoneyPoint);
    for (auto& unit : snap.units) unit.trailFrames = trailFrames;
    // Rounded, because the single-precision frame length is not exactly 1/60: 60 s gives slightly
    // under 3600 frames and becomes 3600.
    const auto frames = static_cast<int64_t>(std::llround(seconds / static_cast<double>(kFrameSeconds)));
    Pelmora::Away::Outcome outcome = Pelmora::Away::Forecast(
        snap.courses, snap.units, Pelmora::Away::IncomesOf(*balanceManager), {{frames, 1}}, kFrameSeconds);
    Pelmora::Away::PlaceUnits(snap, outcome);
    // The share scales only the money; the dragons have already been placed for the full time.
    amount = outcome.amount * std::clamp(Rules().incomeShare, 0.0, 1.0);
  }
  // Added, not assigned: 100 still waiting and 40 newly earned show as 140.
  _waiting.seconds += seconds;
  _waiting.amount += amount;
  const double now = WallClock::Now();
  // The write below stores this time too, so Update need not stamp it again for a second.
  _lastStamp = now;
  // The earnings wait in the save from now on, with the time they were counted to.
  {
    Progress::Transaction transaction;
    _waiting.Write(now);
  }
  Log::Info("Away " + DurationText(seconds) + ": earned " + std::to_string(amount), this);
}

void OfflineEarnings::Show() {
  if (awayText) awayText->text = DurationText(_waiting.seconds);
  if (amountText) {
    std::string amount = "+";
    amountText->text = amount += MathHelper::ToAmericanMoneyStringFormat(_waiting.amount, 1, 1, false);
  }
  if (panel) panel->SetActive(true);
}

CommandResult OfflineEarnings::Collect() {
  // The claim is recorded and reported from this copy, whatever the command leaves in _waiting.
  const AwayEarnings collected = _waiting;
  CommandResult r = Execute(CollectAwayCommand{_waiting, WallClock::Now()});
  // A refused command leaves the panel open and the previous claim's values untouched.
  if (!r.done) return r;
  _lastStamp = WallClock::Now();
  _claimed = true;
  _claimedSeconds = collected.seconds;
  _claimedAmount = collected.amount;
  if (auto* analytics = Ads::CustomAnalytics::Analytics()) {
    analytics->OfflineEarningsClaimed(static_cast<int64_t>(std::llround(collected.seconds)), collected.amount);
  }
  if (panel) panel->SetActive(false);
  return r;
}

void OfflineEarnings::DeclareFields(FieldVisitor& fields) {
  Component::DeclareFields(fields);
  fields("offlineData", offlineData);
  fields("spawner", spawner);
  fields("balanceManager", balanceManager);
  fields("panel", panel);
  fields("awayText", awayText);
  fields("amountText", amountText);
  fields("collectButton", collectButton);
}
